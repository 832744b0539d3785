package flash.utils {
  import flash.events.EventDispatcher;
  import flash.events.TimerEvent;

  // The natives read and write the private slots below: keep their names.
  public class Timer extends EventDispatcher {
    private var _currentCount:int;
    private var _repeatCount:int;
    private var _delay:Number;
    // The player's timer id while running, -1 while stopped.
    private var _timerId:int = -1;
    // What the timer queue calls; true once the last repetition ran.
    private var _onUpdateClosure:Function;

    public function Timer(delay:Number, repeatCount:int = 0) {
      super();
      checkDelay(delay);
      _currentCount = 0;
      _delay = delay;
      _repeatCount = repeatCount;
      _onUpdateClosure = onUpdate;
    }

    private static function checkDelay(delay:Number):void {
      if (!isFinite(delay) || delay < 0) Error.throwError(RangeError, 2066);
    }

    private function onUpdate():Boolean {
      _currentCount++;
      dispatchEvent(new TimerEvent(TimerEvent.TIMER, false, false));
      if (repeatCount != 0 && _currentCount >= _repeatCount) {
        _timerId = -1;
        dispatchEvent(new TimerEvent(TimerEvent.TIMER_COMPLETE, false, false));
        return true;
      }
      return false;
    }

    public function get currentCount():int { return _currentCount; }
    public function get delay():Number { return _delay; }
    public function set delay(value:Number):void {
      checkDelay(value);
      _delay = value;
      if (running) updateDelay();
    }
    public function get repeatCount():int { return _repeatCount; }
    public function set repeatCount(value:int):void {
      _repeatCount = value;
      if (value != 0 && value <= _currentCount) stop();
    }
    public function get running():Boolean { return _timerId != -1; }

    public function reset():void {
      _currentCount = 0;
      stop();
    }

    public native function start():void;
    public native function stop():void;
    private native function updateDelay():void;
  }
}
