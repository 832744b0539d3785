package flash.sampler {
  public final class NewObjectSample extends flash.sampler.Sample {
    private var _object:*;
    private var _size:Number;
    public function get object():* {
      return _object;
    }
    public function get size():Number {
      return _size;
    }
  }
}
