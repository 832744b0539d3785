package flash.events {
  import flash.utils.ByteArray;

  // A dynamic sound asks for samples, or a microphone delivers them.
  public class SampleDataEvent extends Event {
    public static const SAMPLE_DATA:String = "sampleData";

    private var _position:Number;
    private var _data:ByteArray;

    public function SampleDataEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                    theposition:Number = 0, thedata:ByteArray = null) {
      super(type, bubbles, cancelable);
      _position = theposition;
      _data = thedata;
    }

    public function get position():Number { return _position; }
    public function set position(value:Number):void { _position = value; }
    public function get data():ByteArray { return _data; }
    public function set data(value:ByteArray):void { _data = value; }

    override public function clone():Event {
      return new SampleDataEvent(type, bubbles, cancelable, _position, _data);
    }
    override public function toString():String {
      return formatToString("SampleDataEvent", "type", "bubbles", "cancelable", "eventPhase", "position", "data");
    }
  }
}
