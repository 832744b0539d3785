package flash.filters {
  // The base of the filter classes; the display list and BitmapData convert
  // each kind by its slots.
  public class BitmapFilter {
    public function clone():BitmapFilter {
      return new BitmapFilter();
    }
  }
}
