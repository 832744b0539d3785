package {
  import flash.display.Sprite;

  // Function's natives and the truth values of Boolean.
  public class FunctionBoolean extends Sprite {
    public function FunctionBoolean() {
      var three:Function = function(a:*, b:* = 1, c:* = 2):void {};
      var rest:Function = function(...r):void {};
      trace(three.length, rest.length);
      var f:Function = function():void {};
      f.prototype = 5;
      trace(f.prototype);
      var proto:Object = {};
      f.prototype = proto;
      trace(f.prototype === proto);
      var self:Function = function():* { return this; };
      var global:Object = self.call(null);
      trace(global.FunctionBoolean === FunctionBoolean, self.call(7), self.apply(undefined) === global);
      var sum:Function = function(...args):String {
        var text:String = args.length + ":";
        for (var i:int = 0; i < args.length; ++i) text += (i ? "," : "") + args[i];
        return text;
      };
      trace(sum.apply(null, [1, 2, 3]), sum.call(null, 4, 5), sum.apply(null));
      try {
        sum.apply(null, {length: 2});
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      try {
        sum.apply(null, 5);
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      try {
        Function("return 1");
      } catch (e:EvalError) {
        trace(e);
      }
      trace(Function.prototype(), typeof Function.prototype, Function.prototype.constructor === Function);
      var own:Array = [];
      for (var k:String in Function.prototype)
        if (Function.prototype.hasOwnProperty(k)) own.push(k);
      trace("own enumerable keys of Function.prototype", own.length);
      var asFunction:* = Boolean;
      trace(Boolean(""), Boolean(NaN), Boolean(0), Boolean(null), asFunction());
      trace(Boolean("false"), Boolean({}), Boolean("x"), Boolean(-1));
      var made:* = new Boolean(false);
      trace(typeof made, made === false, new Boolean(true));
    }
  }
}
