package {
  import flash.events.Event;
  import flash.events.EventDispatcher;
  import flash.utils.getTimer;

  // A test movie that uses the library's classes, functions and accessors.
  public class Main extends EventDispatcher {
    public function Main() {
      var started:int = getTimer();
      var events:Vector.<Event> = new Vector.<Event>();
      events.push(new Event(Event.COMPLETE));
      trace("events", events.length, Math.abs(-2), started >= 0);
    }
  }
}
