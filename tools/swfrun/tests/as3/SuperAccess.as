package {
  import flash.display.DisplayObject;
  import flash.display.Graphics;
  import flash.display.IGraphicsData;
  import flash.display.Shape;
  import flash.display.Sprite;

  // Members reached through super: getters, setters and methods of a native
  // base class (a Sprite's) and of a script base class, read, written,
  // called and taken as values; and natives whose result types name
  // library classes, called from the movie.
  public class SuperAccess extends Sprite {
    public function SuperAccess() {
      var n:NativeOverride = new NativeOverride();
      n.x = 10;
      trace("native getter", n.x, "base value", n.baseX());
      n.y = 4;
      trace("native setter", n.y);
      var child:Shape = new Shape();
      trace("native method", n.addChild(child) == child, n.numChildren);
      var f:Function = n.baseGetChildAt();
      trace("native method value", f(0) == child, n.baseGetChildAt() == f);
      trace("native method by getter", n.baseParentOf() == null);

      var d:ScriptDerived = new ScriptDerived();
      d.v = 2;
      trace("script getter and setter", d.v);
      trace("script method", d.greet("hi"));
      var g:Function = d.baseGreet();
      trace("script method value", g("there"));
      trace("script read-only", d.fixed);
      try {
        d.missing();
      } catch (e:ReferenceError) {
        trace("script missing", e.errorID);
      }

      var gr:Graphics = child.graphics;
      trace("graphics", gr is Graphics, new Sprite().graphics is Graphics);
      gr.beginFill(0xFF0000);
      gr.drawRect(0, 0, 4, 4);
      gr.endFill();
      var data:Vector.<IGraphicsData> = gr.readGraphicsData();
      trace("graphics data", data.length, data is Vector.<IGraphicsData>);
    }
  }
}

import flash.display.DisplayObject;
import flash.display.Sprite;

class NativeOverride extends Sprite {
  override public function get x():Number { return super.x + 1; }
  override public function set x(value:Number):void { super.x = value * 2; }
  override public function set y(value:Number):void { super.y = value + 0.5; }
  override public function addChild(child:DisplayObject):DisplayObject {
    trace("adding through super");
    return super.addChild(child);
  }
  public function baseX():Number { return super.x; }
  public function baseGetChildAt():Function { return super.getChildAt; }
  public function baseParentOf():DisplayObject { return super.parent; }
}

class ScriptBase {
  private var stored:Number = 1;
  public function get v():Number { return stored; }
  public function set v(value:Number):void { stored = value; }
  public function get fixed():String { return "base fixed"; }
  public function greet(who:String):String { return "base " + who; }
}

class ScriptDerived extends ScriptBase {
  override public function get v():Number { return super.v * 10; }
  override public function set v(value:Number):void { super.v = value + 1; }
  override public function get fixed():String {
    super["fixed"] = "ignored";
    return "derived " + super.fixed;
  }
  override public function greet(who:String):String { return "derived " + super.greet(who); }
  public function baseGreet():Function { return super.greet; }
  // Compiled as a read through super, then a call: the read fails.
  public function missing():void { super["nothing"](); }
}
