package {
  import flash.display.MovieClip;

  // The timeline's container clip in the Events movie; it makes itself known.
  public class EventsBox extends MovieClip {
    public function EventsBox() {
      Events.box = this;
    }
  }
}
