package {
  import flash.display.BitmapData;

  // Bound to a 4 x 3 image of the timeline: its size and pixels win over
  // the arguments.
  public class PicData extends BitmapData {
    public function PicData(width:int, height:int) {
      super(width, height);
    }
  }
}
