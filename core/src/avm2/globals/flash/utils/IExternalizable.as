package flash.utils {
  // A class that writes and reads its own AMF body.
  public interface IExternalizable {
    function writeExternal(output:IDataOutput):void;
    function readExternal(input:IDataInput):void;
  }
}
