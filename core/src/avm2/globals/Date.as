package {
  [NativeHooks(instance_allocator="date::allocate", call_handler="date::call_handler")]
  public dynamic class Date {
    public static const length:int = 7;

    public function Date(year:* = undefined, month:* = undefined, date:* = undefined, hours:* = undefined,
                         minutes:* = undefined, seconds:* = undefined, ms:* = undefined) {
      init(arguments);
    }
    private native function init(args:Array):*;

    private static native function initCustomPrototype():*;
    public static native function parse(s:*):Number;
    public static native function UTC(year:*, month:*, date:* = 1, hours:* = 0, minutes:* = 0, seconds:* = 0, ms:* = 0,
                                      ...rest):Number;

    AS3 native function getTime():Number;
    AS3 native function getFullYear():Number;
    AS3 native function getMonth():Number;
    AS3 native function getDate():Number;
    AS3 native function getDay():Number;
    AS3 native function getHours():Number;
    AS3 native function getMinutes():Number;
    AS3 native function getSeconds():Number;
    AS3 native function getMilliseconds():Number;
    AS3 native function getTimezoneOffset():Number;
    AS3 native function getUTCFullYear():Number;
    AS3 native function getUTCMonth():Number;
    AS3 native function getUTCDate():Number;
    AS3 native function getUTCDay():Number;
    AS3 native function getUTCHours():Number;
    AS3 native function getUTCMinutes():Number;
    AS3 native function getUTCSeconds():Number;
    AS3 native function getUTCMilliseconds():Number;
    AS3 native function toString():String;
    AS3 native function toDateString():String;
    AS3 native function toTimeString():String;
    AS3 native function toLocaleString():String;
    AS3 native function toLocaleTimeString():String;
    AS3 native function toUTCString():String;
    AS3 function toLocaleDateString():String { return this.AS3::toDateString(); }
    AS3 function valueOf():Number { return this.AS3::getTime(); }

    private native function _setTime(value:Number):Number;
    AS3 function setTime(t:* = undefined):Number { return _setTime(t); }
    // The setters hand their `arguments` on, so that the natives see which fields were given.
    private native function _setFullYear(args:Array):Number;
    private native function _setMonth(args:Array):Number;
    private native function _setDate(args:Array):Number;
    private native function _setHours(args:Array):Number;
    private native function _setMinutes(args:Array):Number;
    private native function _setSeconds(args:Array):Number;
    private native function _setMilliseconds(args:Array):Number;
    private native function _setUTCFullYear(args:Array):Number;
    private native function _setUTCMonth(args:Array):Number;
    private native function _setUTCDate(args:Array):Number;
    private native function _setUTCHours(args:Array):Number;
    private native function _setUTCMinutes(args:Array):Number;
    private native function _setUTCSeconds(args:Array):Number;
    private native function _setUTCMilliseconds(args:Array):Number;
    AS3 function setFullYear(year:* = undefined, month:* = undefined, date:* = undefined):Number { return _setFullYear(arguments); }
    AS3 function setMonth(month:* = undefined, date:* = undefined):Number { return _setMonth(arguments); }
    AS3 function setDate(date:* = undefined):Number { return _setDate(arguments); }
    AS3 function setHours(hours:* = undefined, minutes:* = undefined, seconds:* = undefined, ms:* = undefined):Number { return _setHours(arguments); }
    AS3 function setMinutes(minutes:* = undefined, seconds:* = undefined, ms:* = undefined):Number { return _setMinutes(arguments); }
    AS3 function setSeconds(seconds:* = undefined, ms:* = undefined):Number { return _setSeconds(arguments); }
    AS3 function setMilliseconds(ms:* = undefined):Number { return _setMilliseconds(arguments); }
    AS3 function setUTCFullYear(year:* = undefined, month:* = undefined, date:* = undefined):Number { return _setUTCFullYear(arguments); }
    AS3 function setUTCMonth(month:* = undefined, date:* = undefined):Number { return _setUTCMonth(arguments); }
    AS3 function setUTCDate(date:* = undefined):Number { return _setUTCDate(arguments); }
    AS3 function setUTCHours(hours:* = undefined, minutes:* = undefined, seconds:* = undefined, ms:* = undefined):Number { return _setUTCHours(arguments); }
    AS3 function setUTCMinutes(minutes:* = undefined, seconds:* = undefined, ms:* = undefined):Number { return _setUTCMinutes(arguments); }
    AS3 function setUTCSeconds(seconds:* = undefined, ms:* = undefined):Number { return _setUTCSeconds(arguments); }
    AS3 function setUTCMilliseconds(ms:* = undefined):Number { return _setUTCMilliseconds(arguments); }

    public function get fullYear():Number { return this.AS3::getFullYear(); }
    public function set fullYear(value:Number):void { this.AS3::setFullYear(value); }
    public function get month():Number { return this.AS3::getMonth(); }
    public function set month(value:Number):void { this.AS3::setMonth(value); }
    public function get date():Number { return this.AS3::getDate(); }
    public function set date(value:Number):void { this.AS3::setDate(value); }
    public function get hours():Number { return this.AS3::getHours(); }
    public function set hours(value:Number):void { this.AS3::setHours(value); }
    public function get minutes():Number { return this.AS3::getMinutes(); }
    public function set minutes(value:Number):void { this.AS3::setMinutes(value); }
    public function get seconds():Number { return this.AS3::getSeconds(); }
    public function set seconds(value:Number):void { this.AS3::setSeconds(value); }
    public function get milliseconds():Number { return this.AS3::getMilliseconds(); }
    public function set milliseconds(value:Number):void { this.AS3::setMilliseconds(value); }
    public function get fullYearUTC():Number { return this.AS3::getUTCFullYear(); }
    public function set fullYearUTC(value:Number):void { this.AS3::setUTCFullYear(value); }
    public function get monthUTC():Number { return this.AS3::getUTCMonth(); }
    public function set monthUTC(value:Number):void { this.AS3::setUTCMonth(value); }
    public function get dateUTC():Number { return this.AS3::getUTCDate(); }
    public function set dateUTC(value:Number):void { this.AS3::setUTCDate(value); }
    public function get hoursUTC():Number { return this.AS3::getUTCHours(); }
    public function set hoursUTC(value:Number):void { this.AS3::setUTCHours(value); }
    public function get minutesUTC():Number { return this.AS3::getUTCMinutes(); }
    public function set minutesUTC(value:Number):void { this.AS3::setUTCMinutes(value); }
    public function get secondsUTC():Number { return this.AS3::getUTCSeconds(); }
    public function set secondsUTC(value:Number):void { this.AS3::setUTCSeconds(value); }
    public function get millisecondsUTC():Number { return this.AS3::getUTCMilliseconds(); }
    public function set millisecondsUTC(value:Number):void { this.AS3::setUTCMilliseconds(value); }
    public function get time():Number { return this.AS3::getTime(); }
    public function set time(value:Number):void { this.AS3::setTime(value); }
    public function get timezoneOffset():Number { return this.AS3::getTimezoneOffset(); }
    public function get day():Number { return this.AS3::getDay(); }
    public function get dayUTC():Number { return this.AS3::getUTCDay(); }

    initCustomPrototype();
    initPrototype();

    // `this` of the prototype functions, coerced to Date (TypeError #1034 otherwise).
    private static function castDate(o:*):Date { return o; }

    private static function initPrototype():void {
      var p:* = Date.prototype;
      p.public::valueOf = function():Number { return castDate(this).AS3::valueOf(); };
      p.public::toString = function():String { return castDate(this).AS3::toString(); };
      p.public::toDateString = function():String { return castDate(this).AS3::toDateString(); };
      p.public::toTimeString = function():String { return castDate(this).AS3::toTimeString(); };
      p.public::toLocaleString = function():String { return castDate(this).AS3::toLocaleString(); };
      p.public::toLocaleDateString = function():String { return castDate(this).AS3::toLocaleDateString(); };
      p.public::toLocaleTimeString = function():String { return castDate(this).AS3::toLocaleTimeString(); };
      p.public::toUTCString = function():String { return castDate(this).AS3::toUTCString(); };
      p.public::toJSON = function(k:String):* { return castDate(this).AS3::toString(); };
      p.public::getTime = function():Number { return castDate(this).AS3::getTime(); };
      p.public::getFullYear = function():Number { return castDate(this).AS3::getFullYear(); };
      p.public::getMonth = function():Number { return castDate(this).AS3::getMonth(); };
      p.public::getDate = function():Number { return castDate(this).AS3::getDate(); };
      p.public::getDay = function():Number { return castDate(this).AS3::getDay(); };
      p.public::getHours = function():Number { return castDate(this).AS3::getHours(); };
      p.public::getMinutes = function():Number { return castDate(this).AS3::getMinutes(); };
      p.public::getSeconds = function():Number { return castDate(this).AS3::getSeconds(); };
      p.public::getMilliseconds = function():Number { return castDate(this).AS3::getMilliseconds(); };
      p.public::getTimezoneOffset = function():Number { return castDate(this).AS3::getTimezoneOffset(); };
      p.public::getUTCFullYear = function():Number { return castDate(this).AS3::getUTCFullYear(); };
      p.public::getUTCMonth = function():Number { return castDate(this).AS3::getUTCMonth(); };
      p.public::getUTCDate = function():Number { return castDate(this).AS3::getUTCDate(); };
      p.public::getUTCDay = function():Number { return castDate(this).AS3::getUTCDay(); };
      p.public::getUTCHours = function():Number { return castDate(this).AS3::getUTCHours(); };
      p.public::getUTCMinutes = function():Number { return castDate(this).AS3::getUTCMinutes(); };
      p.public::getUTCSeconds = function():Number { return castDate(this).AS3::getUTCSeconds(); };
      p.public::getUTCMilliseconds = function():Number { return castDate(this).AS3::getUTCMilliseconds(); };
      p.public::setTime = function(t:* = undefined):Number { return castDate(this).AS3::setTime(t); };
      p.public::setFullYear = function(year:* = undefined, month:* = undefined, date:* = undefined):Number { return castDate(this)._setFullYear(arguments); };
      p.public::setMonth = function(month:* = undefined, date:* = undefined):Number { return castDate(this)._setMonth(arguments); };
      p.public::setDate = function(date:* = undefined):Number { return castDate(this)._setDate(arguments); };
      p.public::setHours = function(hours:* = undefined, minutes:* = undefined, seconds:* = undefined, ms:* = undefined):Number { return castDate(this)._setHours(arguments); };
      p.public::setMinutes = function(minutes:* = undefined, seconds:* = undefined, ms:* = undefined):Number { return castDate(this)._setMinutes(arguments); };
      p.public::setSeconds = function(seconds:* = undefined, ms:* = undefined):Number { return castDate(this)._setSeconds(arguments); };
      p.public::setMilliseconds = function(ms:* = undefined):Number { return castDate(this)._setMilliseconds(arguments); };
      p.public::setUTCFullYear = function(year:* = undefined, month:* = undefined, date:* = undefined):Number { return castDate(this)._setUTCFullYear(arguments); };
      p.public::setUTCMonth = function(month:* = undefined, date:* = undefined):Number { return castDate(this)._setUTCMonth(arguments); };
      p.public::setUTCDate = function(date:* = undefined):Number { return castDate(this)._setUTCDate(arguments); };
      p.public::setUTCHours = function(hours:* = undefined, minutes:* = undefined, seconds:* = undefined, ms:* = undefined):Number { return castDate(this)._setUTCHours(arguments); };
      p.public::setUTCMinutes = function(minutes:* = undefined, seconds:* = undefined, ms:* = undefined):Number { return castDate(this)._setUTCMinutes(arguments); };
      p.public::setUTCSeconds = function(seconds:* = undefined, ms:* = undefined):Number { return castDate(this)._setUTCSeconds(arguments); };
      p.public::setUTCMilliseconds = function(ms:* = undefined):Number { return castDate(this)._setUTCMilliseconds(arguments); };
      for each (var name:String in [
        "valueOf", "toString", "toDateString", "toTimeString", "toLocaleString", "toLocaleDateString",
        "toLocaleTimeString", "toUTCString", "toJSON", "getTime", "getFullYear", "getMonth", "getDate",
        "getDay", "getHours", "getMinutes", "getSeconds", "getMilliseconds", "getTimezoneOffset",
        "getUTCFullYear", "getUTCMonth", "getUTCDate", "getUTCDay", "getUTCHours", "getUTCMinutes",
        "getUTCSeconds", "getUTCMilliseconds", "setTime", "setFullYear", "setMonth", "setDate", "setHours",
        "setMinutes", "setSeconds", "setMilliseconds", "setUTCFullYear", "setUTCMonth", "setUTCDate",
        "setUTCHours", "setUTCMinutes", "setUTCSeconds", "setUTCMilliseconds"
      ]) {
        p.public::setPropertyIsEnumerable(name, false);
      }
    }
  }
}
