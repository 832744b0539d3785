package flash.events {
  import flash.utils.ByteArray;

  // The rights metadata of a stream arrived. No rights metadata is ever read
  // here, so there is no content data to give.
  public class DRMMetadataEvent extends Event {
    public static const DRM_METADATA:String = "drmMetadata";

    private var _metadata:ByteArray;
    private var _timestamp:Number;

    public function DRMMetadataEvent(type:String = "drmMetadata", bubbles:Boolean = false, cancelable:Boolean = false,
                                     inMetadata:ByteArray = null, inTimestamp:Number = 0) {
      super(type, bubbles, cancelable);
      _metadata = inMetadata;
      _timestamp = inTimestamp;
    }

    public function get drmMetadata():Object { return null; }
    public function get timestamp():Number { return _timestamp; }

    override public function clone():Event {
      return new DRMMetadataEvent(type, bubbles, cancelable, _metadata, _timestamp);
    }
    override public function toString():String {
      return formatToString("DRMMetadataEvent", "type", "bubbles", "cancelable", "eventPhase", "drmMetadata",
                            "timestamp");
    }
  }
}
