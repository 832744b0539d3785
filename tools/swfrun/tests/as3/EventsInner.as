package {
  import flash.display.MovieClip;

  // The clip inside EventsBox in the Events movie; it makes itself known.
  public class EventsInner extends MovieClip {
    public function EventsInner() {
      Events.inner = this;
    }
  }
}
