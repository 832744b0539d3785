package flash.events {
  // The rights state of protected content.
  public class DRMStatusEvent extends Event {
    public static const DRM_STATUS:String = "drmStatus";

    private var _contentData:Object;
    private var _voucher:Object;
    private var _isLocal:Boolean;

    public function DRMStatusEvent(type:String = "drmStatus", bubbles:Boolean = false, cancelable:Boolean = false,
                                   inMetadata:Object = null, inVoucher:Object = null, inLocal:Boolean = false) {
      super(type, bubbles, cancelable);
      _contentData = inMetadata;
      _voucher = inVoucher;
      _isLocal = inLocal;
    }

    public function get contentData():Object { return _contentData; }
    public function set contentData(value:Object):void { _contentData = value; }
    public function get voucher():Object { return _voucher; }
    public function set voucher(value:Object):void { _voucher = value; }
    public function get isLocal():Boolean { return _isLocal; }
    public function set isLocal(value:Boolean):void { _isLocal = value; }

    override public function clone():Event {
      return new DRMStatusEvent(type, bubbles, cancelable, _contentData, _voucher, _isLocal);
    }
    override public function toString():String {
      return formatToString("DRMStatusEvent", "type", "bubbles", "cancelable", "eventPhase", "contentData", "voucher",
                            "isLocal");
    }
  }
}
