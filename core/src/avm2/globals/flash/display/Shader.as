package flash.display {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;
  import flash.utils.ByteArray;

  // A Pixel Bender kernel: its byte code becomes a ShaderData, which holds
  // the compiled kernel and describes its parameters and inputs.
  public class Shader {
    private var _data:ShaderData;
    private var _precisionHint:String;

    public function Shader(code:ByteArray = null) {
      _precisionHint = ShaderPrecision.FULL;
      if (code) {
        this.byteCode = code;
      }
    }

    public function set byteCode(code:ByteArray):void {
      _data = new ShaderData(code);
    }

    public function get data():ShaderData { return _data; }
    public function set data(value:ShaderData):void { _data = value; }

    // Kept and read back; it changes nothing in how kernels run.
    public function get precisionHint():String {
      stub_getter("flash.display.Shader", "precisionHint");
      return _precisionHint;
    }
    public function set precisionHint(value:String):void {
      stub_setter("flash.display.Shader", "precisionHint");
      _precisionHint = value;
    }
  }
}
