package {
  import flash.display.Sprite;

  // The Date class, run at a fixed clock (5 January 2009 14:03:07.250 UTC)
  // in a fixed zone: fields, setters, construction, UTC, parse and the forms.
  public class Dates extends Sprite {
    private function fields(d:Date):String {
      return [d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds(),
              d.getMilliseconds()].join(",");
    }
    private function utcFields(d:Date):String {
      return [d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(),
              d.getUTCSeconds(), d.getUTCMilliseconds()].join(",");
    }
    private function fails(f:Function):String {
      try {
        return String(f());
      } catch (e:Error) {
        return "#" + e.errorID + " " + e.message;
      }
      return "";
    }

    public function Dates() {
      var now:Date = new Date();
      trace("now", now.getTime(), now.time, fields(now), utcFields(now), now.getTimezoneOffset());
      trace("class", Date.length, typeof Date(), Date(1, 2, 3) is Date, Date("x") is Date, String(Date.prototype.getTime()),
            Date.prototype is Date, Date.prototype.constructor === Date);
      var seen:Array = [];
      for (var k:String in Date.prototype) seen.push(k);
      trace("prototype names", seen.length, Date.prototype.propertyIsEnumerable("getTime"),
            Date.prototype.hasOwnProperty("getTime"), Date.prototype.hasOwnProperty("setUTCMilliseconds"));
      // The prototype's own functions coerce their receiver; the class methods are bound to theirs.
      trace("prototype receiver", fails(function():* { return Date.prototype.public::getTime.call({}); }),
            Date.prototype.public::getTime.call(new Date(5)), Date.prototype.getTime.call(new Date(5)));

      var eve:Date = new Date(Date.UTC(1999, 11, 31, 23, 30));
      trace("eve", fields(eve), "utc", utcFields(eve), eve.day, eve.dayUTC);
      trace("epoch", new Date(0).getUTCDay(), new Date(0).getDay(), new Date(0).timezoneOffset);
      trace("invalid", new Date(NaN).getFullYear(), new Date(NaN).getTimezoneOffset(), new Date(NaN), new Date(NaN).toUTCString());

      // The setters on 15 March 2000 local.
      var mar:Date = new Date(2000, 2, 15);
      trace("base", fields(mar), mar.getTime());
      var d:Date = new Date(mar.getTime());
      d.setMonth(12);
      trace("setMonth 12", fields(d));
      d = new Date(mar.getTime()); d.setMonth(-1); trace("setMonth -1", fields(d));
      d = new Date(mar.getTime()); d.setDate(0); trace("setDate 0", fields(d));
      d = new Date(mar.getTime()); d.setDate(32); trace("setDate 32", fields(d));
      d = new Date(mar.getTime()); d.setHours(25); trace("setHours 25", fields(d));
      d = new Date(mar.getTime()); d.setMilliseconds(-1); trace("setMilliseconds -1", fields(d));
      d = new Date(mar.getTime()); trace("setHours()", d.setHours() == mar.getTime(), fields(d));
      var thrower:Object = {valueOf: function():Number { throw new Error("valueOf ran"); }};
      d = new Date(mar.getTime()); trace("fifth ignored", fails(function():* { return Object(d).setHours(1, 2, 3, 4, thrower); }));
      d = new Date(mar.getTime());
      trace("first throws", fails(function():* { return d.setMinutes(thrower); }), d.getTime() == mar.getTime());
      d = new Date(mar.getTime()); trace("setHours 2e12 1e14", d.setHours(2e12, 1e14), d);
      d = new Date(mar.getTime()); trace("setUTCDate NaN", d.setUTCDate(NaN), d.getTime());
      d = new Date(mar.getTime()); trace("proto setter", Date.prototype.public::setFullYear.call(d, 2004), fields(d));
      d = new Date(mar.getTime()); d.fullYear = 2001; d.minutesUTC = 90; trace("accessors", fields(d), d.month, d.dateUTC);
      var bad:Date = new Date(NaN);
      trace("invalid setHours", bad.setHours(1), bad.getTime());
      trace("invalid setFullYear", bad.setFullYear(2000), fields(bad));
      bad = new Date(NaN);
      trace("invalid setUTCFullYear", bad.setUTCFullYear(2000), utcFields(bad));
      bad = new Date(NaN);
      trace("start kept on failure", fails(function():* { return bad.setFullYear(thrower); }), fields(bad));

      // Construction.
      trace("fields", fields(new Date(2000, 0)), fields(new Date(99, 0, 1)), fields(new Date(-1, 0, 1)),
            fields(new Date(100, 0, 1)));
      trace("values", new Date(undefined, 5).getTime() > 1231164187000, new Date(null).getTime(), new Date(true).getTime(),
            new Date(1.9).getTime(), new Date(-1.9).getTime(), utcFields(new Date(-1.9)));
      trace("out of range", new Date(8.3e15).getTime(), new Date(8210266876799999).getTime(), new Date(-8334601315200000).getTime(),
            new Date(-8334601315200001).getTime());
      d = new Date(0);
      trace("setTime", d.setTime(1e18), d.getTime(), d.setTime(Infinity), d.setTime(5), d.setTime(), d.setTime("7"));
      trace("from string", new Date("Mon Jan 5 2009").getTime(), new Date("nonsense").getTime());
      trace("constructor throws", fails(function():* { return new Date(2000, thrower); }));
      trace("huge", new Date(1e300, 0).getTime(), new Date(2000, 1e300).getTime(), new Date(2000, 0, -1e300).getTime(),
            new Date(4294969296, 0).getTime(), Date.UTC(2000, 0, 1, 0, 0, 0, 1e300));
      trace("UTC", Date.UTC(2000, 0), Date.UTC(70, 0), Date.UTC(2000, 0, 1, 24), Date.UTC(-1, 0), Date.UTC(NaN, 0),
            fails(function():* { return Date.UTC(2000, thrower); }));

      // The string forms of now.
      trace(now.toString());
      trace(now.toDateString(), "|", now.toLocaleDateString(), "|", now.toTimeString());
      trace(now.toLocaleString(), "|", now.toLocaleTimeString(), "|", now.toUTCString(), "|", now.toJSON("k"));
      trace(now, String(now), "" + now, now.valueOf() == now.getTime(), JSONish(now));
      var y:Date = new Date(0);
      y.setUTCFullYear(5);
      var far:Date = new Date(0);
      far.setUTCFullYear(12345);
      var before:Date = new Date(0);
      before.setUTCFullYear(-1);
      trace("years", y.toUTCString(), "|", far.toUTCString(), "|", before.toUTCString(), "|", far.toDateString(), far.getUTCFullYear());
      d = new Date(2009, 0, 5, 0, 5, 9); trace(d.toLocaleTimeString(), "|", d.toLocaleString());
      d = new Date(2009, 0, 5, 12); trace(d.toLocaleTimeString());
      trace("read back", Date.parse(now.toString()), Date.parse(now.toUTCString()), Date.parse(now.toLocaleString()));

      // The reader.
      var texts:Array = ["Mon Jan 5 15:03:07 GMT+0100 2009", "Mon Jan 5 14:03:07 2009 UTC", "Mon Jan 5 2009",
                         "Mon Jan 5 2009 15:03:07 PM", "01/05/2009", "2009/01/05", "Jan/05/2009", "1/5/2009",
                         "00/05/2009", "13/01/2009", "12:30", "Jan 5 2009 24:00:00", "5 Jan 99", "5 Jan 69",
                         "5 Jan 100", "Jan 5", "January 5 2009", "jan 5 2009", "Jan 5, 2009", "Jan 5 2009 EST",
                         "Jan 5 2009 GMT+2359", "Jan 5 2009 GMT+2400", "Jan 5 2009 GMT+01:00", "Jan 5 2009 GMT UTC",
                         "", "   ", "\tJan\n5\r\n2009"];
      for each (var t:String in texts) trace("parse", "'" + t + "'", Date.parse(t));
      trace("parse null", Date.parse(null), Date.parse(undefined), Date.parse(new Date(0)));
      trace("parse throws", fails(function():* { return Date.parse({toString: function():String { throw new Error("ts"); }}); }));

      // A subclass and dynamic properties.
      var sub:SubDate = new SubDate(2009, 0, 5);
      trace("subclass", sub is Date, sub.getDate(), sub.label());
      now.note = "dynamic";
      trace("dynamic", now.note);
    }

    private function JSONish(d:Date):String { return String(d.toJSON(null)); }
  }
}

class SubDate extends Date {
  public function SubDate(y:*, m:*, d:*) { super(y, m, d); }
  public function label():String { return "sub " + getFullYear(); }
}
