package {
  import flash.display.Sprite;

  // Under a named zone with summer time in force now, every date is read
  // with the present offset, a January date too.
  public class DateZone extends Sprite {
    public function DateZone() {
      var now:Date = new Date();
      var january:Date = new Date(2009, 0, 5, 12);
      trace("offsets", now.getTimezoneOffset(), january.getTimezoneOffset());
      trace("hours", january.getHours(), january.getUTCHours(), now.getHours(), now.getUTCHours());
      trace(january.toString(), "|", now.toString());
    }
  }
}
