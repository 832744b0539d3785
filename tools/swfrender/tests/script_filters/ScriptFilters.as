package {
  import flash.display.MovieClip;

  // The document class of script.swfasm.in: its timeline places a clip of
  // ScriptFiltersBox, which gives itself its filters.
  public class ScriptFilters extends MovieClip {
    private static const TIMELINE_CLASSES:Array = [ScriptFiltersBox];
  }
}
