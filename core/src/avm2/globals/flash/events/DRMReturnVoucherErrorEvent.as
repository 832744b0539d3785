package flash.events {
  // Returning vouchers failed.
  public class DRMReturnVoucherErrorEvent extends ErrorEvent {
    public static const RETURN_VOUCHER_ERROR:String = "returnVoucherError";

    private var _subErrorID:int;
    private var _serverURL:String;
    private var _licenseID:String;
    private var _policyID:String;

    public function DRMReturnVoucherErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                               inDetail:String = "", inErrorID:int = 0, inSubErrorID:int = 0,
                                               inServerURL:String = null, inLicenseID:String = null,
                                               inPolicyID:String = null) {
      super(type, bubbles, cancelable, inDetail, inErrorID);
      _subErrorID = inSubErrorID;
      _serverURL = inServerURL;
      _licenseID = inLicenseID;
      _policyID = inPolicyID;
    }

    public function get subErrorID():int { return _subErrorID; }
    public function set subErrorID(value:int):void { _subErrorID = value; }
    public function get serverURL():String { return _serverURL; }
    public function set serverURL(value:String):void { _serverURL = value; }
    public function get licenseID():String { return _licenseID; }
    public function set licenseID(value:String):void { _licenseID = value; }
    public function get policyID():String { return _policyID; }
    public function set policyID(value:String):void { _policyID = value; }

    override public function clone():Event {
      return new DRMReturnVoucherErrorEvent(type, bubbles, cancelable, text, errorID, _subErrorID, _serverURL,
                                            _licenseID, _policyID);
    }
    override public function toString():String {
      return formatToString("DRMReturnVoucherErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text",
                            "errorID", "subErrorID", "serverURL", "licenseID", "policyID");
    }
  }
}
