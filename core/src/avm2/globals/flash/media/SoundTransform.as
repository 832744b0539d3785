package flash.media {
  // The natives read and write the private slots below: keep their names
  // and their order.
  public final class SoundTransform {
    private var _leftToLeft:Number;
    private var _leftToRight:Number;
    private var _rightToLeft:Number;
    private var _rightToRight:Number;
    private var _volume:Number;

    public function SoundTransform(vol:Number = 1, panning:Number = 0) {
      volume = vol;
      pan = panning;
    }

    public native function get volume():Number;
    public native function set volume(value:Number):void;
    public native function get leftToLeft():Number;
    public native function set leftToLeft(value:Number):void;
    public native function get leftToRight():Number;
    public native function set leftToRight(value:Number):void;
    public native function get rightToLeft():Number;
    public native function set rightToLeft(value:Number):void;
    public native function get rightToRight():Number;
    public native function set rightToRight(value:Number):void;
    public native function get pan():Number;
    public native function set pan(value:Number):void;
  }
}
