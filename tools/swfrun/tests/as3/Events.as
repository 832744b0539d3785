package {
  import flash.display.MovieClip;
  import flash.events.Event;
  import flash.events.EventDispatcher;
  import flash.events.MouseEvent;

  // The document class of a two-frame timeline (events_tree.swfasm.in): a
  // clip of EventsBox (scaled 2, moved 10 px) holds a clip of EventsInner;
  // frame 2 adds a plain clip. Plain dispatchers show the listener table and
  // the event's fields; the timeline's clips show the capture and bubble
  // phases.
  public class Events extends MovieClip {
    // Set by the clips' own constructors.
    public static var box:MovieClip;
    public static var inner:MovieClip;
    private static const TIMELINE_CLASSES:Array = [EventsBox, EventsInner];

    public function Events() {
      addEventListener(Event.ADDED, onAdded);
      addEventListener(Event.ENTER_FRAME, onFirstFrame);
      addFrameScript(1, frame2);
      plainDispatchers();
    }

    private function onAdded(e:Event):void {
      trace("added heard by the root:", e.target == this ? "itself" : e.target == box || e.target == inner ? "?" : "a new clip", "phase", e.eventPhase,
            "current is root", e.currentTarget == this);
    }

    // A broadcast delivers at target only: the phase stays 2.
    private function onFirstFrame(e:Event):void {
      removeEventListener(Event.ENTER_FRAME, onFirstFrame);
      trace("enterFrame phase", e.eventPhase, "still listening", hasEventListener(Event.ENTER_FRAME));
    }

    private function listener(log:Array, name:String):Function {
      return function (e:Event):void {
        log.push(name + "@" + e.eventPhase);
      };
    }

    private function plainDispatchers():void {
      var d:EventDispatcher = new EventDispatcher();
      var log:Array = [];

      // Priorities added 0, -3, 5 run 5, 0, -3; equal ones in the order added.
      d.addEventListener("p", listener(log, "zero"));
      d.addEventListener("p", listener(log, "minus3"), false, -3);
      d.addEventListener("p", listener(log, "five"), false, 5);
      d.addEventListener("p", listener(log, "zero2"));
      trace("dispatch p", d.dispatchEvent(new Event("p")), log.join(" "));

      // One registration for a handler and capture flag, whatever the priority.
      var once:Function = listener(log = [], "once");
      d.addEventListener("dup", once);
      d.addEventListener("dup", once, false, 10);
      d.dispatchEvent(new Event("dup"));
      trace("duplicate at a higher priority runs", log.length, "time(s)");

      // Capture and non-capture are two; removing one leaves the other.
      d.addEventListener("cap", once, true);
      d.addEventListener("cap", once, false);
      d.removeEventListener("cap", once, true);
      trace("after removing the capture one:", d.hasEventListener("cap"));
      d.removeEventListener("cap", once, false);
      trace("after removing both:", d.hasEventListener("cap"), d.willTrigger("cap"));

      // stopPropagation lets the target's other listeners run,
      // stopImmediatePropagation does not.
      log = [];
      d.addEventListener("stop", function (e:Event):void { log.push("a"); e.stopPropagation(); e.stopImmediatePropagation(); e.stopPropagation(); });
      d.addEventListener("stop", function (e:Event):void { log.push("b"); });
      d.addEventListener("soft", function (e:Event):void { log.push("c"); e.stopPropagation(); });
      d.addEventListener("soft", function (e:Event):void { log.push("d"); });
      d.dispatchEvent(new Event("stop"));
      d.dispatchEvent(new Event("soft"));
      trace("stops:", log.join(""));

      // A listener added while the event is dispatched waits for the next one.
      log = [];
      d.addEventListener("mid", function (e:Event):void {
        log.push("first");
        d.addEventListener("mid", listener(log, "added"));
      });
      d.dispatchEvent(new Event("mid"));
      trace("mid-dispatch:", log.join(" "));
      d.dispatchEvent(new Event("mid"));
      trace("next dispatch:", log.join(" "));

      // A thrower is reported; the next listener runs and the caller goes on.
      log = [];
      d.addEventListener("boom", function (e:Event):void { throw new Error("from a listener"); });
      d.addEventListener("boom", listener(log, "after"));
      trace("thrower:", d.dispatchEvent(new Event("boom")), log.join(" "));

      // preventDefault marks only a cancelable event.
      d.addEventListener("prevent", function (e:Event):void { e.preventDefault(); });
      trace("preventDefault:", d.dispatchEvent(new Event("prevent", false, true)),
            d.dispatchEvent(new Event("prevent", false, false)));

      // No listener: false, no target, phase 3 after the full dispatch.
      var lonely:Event = new Event("none");
      trace("no listener:", d.dispatchEvent(lonely), lonely.target, lonely.eventPhase);

      // A dispatched event goes out as a clone the second time.
      var seen:Array = [];
      d.addEventListener("again", function (e:Event):void { seen.push(e); });
      var first:Event = new Event("again");
      d.dispatchEvent(first);
      d.dispatchEvent(first);
      trace("second dispatch sends a clone:", seen[0] == first, seen[1] != first, seen[1].type);

      // A dispatcher made with a target: that object is target and current
      // target, the listeners come from the dispatcher.
      var stand:EventDispatcher = new EventDispatcher();
      var proxy:EventDispatcher = new EventDispatcher(stand);
      proxy.addEventListener("t", function (e:Event):void {
        trace("target override:", e.target == stand, e.currentTarget == stand, e.eventPhase);
      });
      proxy.dispatchEvent(new Event("t"));

      // Null arguments.
      try { d.addEventListener("x", null); } catch (e:TypeError) { trace(e.errorID, e.message); }
      try { d.removeEventListener("x", null); } catch (e:TypeError) { trace(e.errorID, e.message); }
      d.addEventListener(null, once);
      trace("null type is \"null\":", d.hasEventListener("null"));

      // Printed forms.
      trace(new Event("x"));
      trace(new Event("y", true, true).clone());
      var fresh:MouseEvent = new MouseEvent("click");
      trace(fresh);
      trace("default stageX", fresh.stageX, "non-display target:", dispatchedStageX(5), 1 / dispatchedStageX(-5));
      trace(d);
    }

    // stageX of a mouse event at localX whose target is a plain dispatcher.
    private function dispatchedStageX(localX:Number):Number {
      var plain:EventDispatcher = new EventDispatcher();
      plain.addEventListener("click", function (e:Event):void {});
      var e:MouseEvent = new MouseEvent("click", false, false, localX, 0);
      plain.dispatchEvent(e);
      return e.stageX;
    }

    private function frame2():void {
      stop();
      var log:Array = [];
      box.addEventListener("hop", listener(log, "box"));
      inner.addEventListener("hop", listener(log, "inner"));
      addEventListener("hop", listener(log, "root-capture"), true);
      inner.dispatchEvent(new Event("hop", true));
      trace("bubbling:", log.join(" "));
      log.length = 0;
      var flat:Event = new Event("hop", false);
      inner.dispatchEvent(flat);
      trace("not bubbling:", log.join(" "), "phase after", flat.eventPhase);
      trace("willTrigger from inner:", inner.willTrigger("hop"), inner.willTrigger("nothing"));

      var click:MouseEvent = new MouseEvent("click", true, false, 5, 7);
      box.addEventListener("click", function (e:MouseEvent):void {
        trace("stageX of a target scaled 2 and moved 10 px, localX 5:", e.stageX, e.stageY);
      });
      box.dispatchEvent(click);

      // A listener dispatching to its own dispatcher nests until the call
      // limit stops it; the dispatch reports the error and the run goes on.
      // (Where the limit falls depends on the build: sanitizer builds reach
      // the native stack bound first, after fewer levels.)
      var depth:int = 0;
      var deep:Function = function (e:Event):void {
        depth++;
        box.dispatchEvent(new Event("deep"));
      };
      box.addEventListener("deep", deep);
      box.dispatchEvent(new Event("deep"));
      trace("nested dispatches stopped", depth > 50);
      // The stop leaves nothing behind: the next dispatch is heard.
      box.removeEventListener("deep", deep);
      var heardAfter:int = 0;
      box.addEventListener("after", function (e:Event):void { heardAfter++; });
      trace("a dispatch after the stop is heard", box.dispatchEvent(new Event("after")), heardAfter);
    }
  }
}
