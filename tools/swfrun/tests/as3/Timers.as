package {
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.TimerEvent;
  import flash.utils.Timer;
  import flash.utils.clearInterval;
  import flash.utils.clearTimeout;
  import flash.utils.setInterval;
  import flash.utils.setTimeout;

  // The script timers on the player's queue, under swfrun's virtual clock
  // at ten frames a second (each tick moves the queue by 100 ms).
  [SWF(frameRate="10")]
  public class Timers extends Sprite {
    private var frame:int = 0;

    public function Timers() {
      addEventListener(Event.ENTER_FRAME, function(e:Event):void { frame++; });
      sharedIds();
      shortDelays();
      intervals();
      timerEvents();
      clearedTimer();
      delays();
      backlog();
    }

    private static function noop():void {}

    // Timeouts, intervals and Timers take their ids from one counter; a
    // running Timer keeps its id, a restarted one takes a new one.
    private function sharedIds():void {
      var first:uint = setTimeout(noop, 1000);
      var timer:Timer = new Timer(1000);
      timer.start();
      timer.start();
      var second:uint = setInterval(noop, 1000);
      timer.stop();
      timer.start();
      var third:uint = setTimeout(noop, 1000);
      trace("ids", second - first, third - second);
      timer.stop();
      clearTimeout(first);
      clearInterval(second);
      clearTimeout(third);
    }

    // A timeout of 0 set in a frame runs in the same tick, after the frame;
    // the rest arguments reach the function; a null function is reported
    // when due and dropped.
    private function shortDelays():void {
      setTimeout(function(label:String, n:int):void {
        trace("timeout", label, n, "in frame", frame);
      }, 0, "args", 7);
      setTimeout(null, 0);
    }

    // An interval whose function returns true runs once; another runs every
    // tick until it clears itself.
    private function intervals():void {
      var once:int = 0;
      setInterval(function():Boolean {
        once++;
        trace("true result, run", once);
        return true;
      }, 100);
      var runs:int = 0;
      var id:uint = setInterval(function():void {
        runs++;
        trace("interval run", runs);
        if (runs == 3) clearInterval(id);
      }, 100);
    }

    private function timerEvents():void {
      var t:Timer = new Timer(50, 3);
      t.addEventListener(TimerEvent.TIMER, function(e:TimerEvent):void {
        trace("timer", t.currentCount, t.running, e.bubbles, e.cancelable);
      });
      t.addEventListener(TimerEvent.TIMER_COMPLETE, function(e:TimerEvent):void {
        trace("timerComplete", t.currentCount, t.running);
      });
      t.start();
    }

    // clearInterval with a running Timer's id removes its entry: a change of
    // delay then finds nothing, the Timer counts as stopped and starts again.
    private function clearedTimer():void {
      var before:uint = setTimeout(noop, 5000);
      var c:Timer = new Timer(5000);
      c.start();
      clearTimeout(before);
      clearInterval(before + 1);
      trace("cleared timer running", c.running);
      c.delay = 1500;
      trace("after the delay change", c.running);
      c.start();
      trace("restarted", c.running);
      c.addEventListener(TimerEvent.TIMER, function(e:TimerEvent):void {
        trace("restarted timer fired", c.currentCount);
        c.stop();
      });
    }

    private function delays():void {
      for each (var bad:Number in [-1, NaN, Infinity]) {
        try {
          new Timer(bad);
        } catch (e:RangeError) {
          trace("delay", bad, e.errorID, e.message);
        }
      }
      var ok:Timer = new Timer(0, 2);
      try {
        ok.delay = -5;
      } catch (e:RangeError) {
        trace("setter", e.errorID, ok.delay);
      }
      ok.start();
      ok.repeatCount = 0;
      trace("repeat count 0 keeps it running", ok.running);
      ok.reset();
      trace("reset", ok.running, ok.currentCount);
    }

    // Eleven timeouts due in one tick: ten run in it, the last in the next.
    private function backlog():void {
      var frames:Array = [];
      for (var i:int = 0; i < 11; i++) {
        setTimeout(function():void {
          frames.push(frame);
          if (frames.length < 11) return;
          var first:int = 0;
          for each (var f:int in frames) if (f == frames[0]) first++;
          trace("backlog", first, frames.length - first, frames[10] - frames[0]);
        }, 2500);
      }
    }
  }
}
