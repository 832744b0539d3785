package flash.errors {
  // An error of the rights manager, with the manager's own code beside the id.
  public class DRMManagerError extends Error {
    private var _subErrorID:int;

    public function DRMManagerError(message:String, id:int, subErrorID:int) {
      super(message, id);
      this.name = "DRMManagerError";
      _subErrorID = subErrorID;
    }

    public function get subErrorID():int { return _subErrorID; }

    public function toString():String {
      return message === "" ? name : name + ": " + message;
    }
  }
}
