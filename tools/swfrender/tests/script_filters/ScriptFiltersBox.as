package {
  import flash.display.MovieClip;
  import flash.filters.DropShadowFilter;
  import flash.filters.GlowFilter;

  // The glow and drop shadow that placed.swfasm gives the same clip in its
  // PlaceObject3.
  public class ScriptFiltersBox extends MovieClip {
    public function ScriptFiltersBox() {
      filters = [new GlowFilter(0xFF9900, 1, 8, 8, 2), new DropShadowFilter(4, 45, 0x000000, 1, 4, 4)];
    }
  }
}
