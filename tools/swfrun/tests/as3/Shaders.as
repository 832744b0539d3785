package {
  import flash.display.BitmapData;
  import flash.display.Shader;
  import flash.display.ShaderData;
  import flash.display.ShaderInput;
  import flash.display.ShaderJob;
  import flash.display.ShaderParameter;
  import flash.display.ShaderParameterType;
  import flash.display.ShaderPrecision;
  import flash.display.Sprite;
  import flash.filters.ShaderFilter;
  import flash.utils.ByteArray;
  import flash.utils.Endian;

  // Pixel Bender kernels written byte by byte: their description on the
  // ShaderData, the parse errors, and jobs run into byte arrays, vectors and
  // bitmaps. Without a renderer that compiles kernels every job fails with
  // #2004, as a kernel that was never compiled cannot run.
  public class Shaders extends Sprite {
    public function Shaders() {
      empty();
      described();
      indices();
      errors();
      jobs();
      bitmapJob();
      filtersAndBlends();
    }

    private function failure(action:Function):String {
      try {
        action();
      } catch (e:Error) {
        return e.errorID + " " + e.message;
      }
      return "no error";
    }

    private function empty():void {
      var s:Shader = new Shader();
      trace("empty shader", s.data, s.precisionHint);
      trace("constants", ShaderPrecision.FAST, ShaderParameterType.MATRIX3X3, ShaderParameterType.BOOL4);
    }

    // _OutCoord, amount (float, 0 to 1, default 0.5), an image src of four
    // channels and the output dst: dst is src at _OutCoord times amount.
    private static function scaling(withDefault:Boolean = true, outputMask:int = 0xF):ByteArray {
      var k:Kernel = new Kernel().version(1).name("Example");
      k.metaString("vendor", "Ostrel tests").metaInt("version", 2);
      k.param(1, Kernel.FLOAT2, 0, 0xC, "_OutCoord");
      k.param(1, Kernel.FLOAT, 1, 0x8, "amount").metaFloat("minValue", 0).metaFloat("maxValue", 1);
      if (withDefault) k.metaFloat("defaultValue", 0.5);
      k.texture(0, 4, "src");
      k.param(2, outputMask == 0xF ? Kernel.FLOAT4 : Kernel.FLOAT2, 2, outputMask, "dst");
      k.sample(2, 0xF, 0, 0x10, 0);
      k.op(Kernel.MUL, 2, 0xF, 1, 0x00, 4);
      return k.bytes;
    }

    private function described():void {
      var d:ShaderData = new Shader(scaling()).data;
      trace("name", d.name);
      trace("kernel version", d.version, d.version is Array, "vendor", d.vendor);
      var amount:ShaderParameter = d.amount;
      trace("amount", amount.index, amount.type, amount.value, amount.value is Array, amount.name);
      trace("amount meta", amount.minValue, amount.maxValue, amount.defaultValue, amount.minValue is Array);
      var src:ShaderInput = d.src;
      trace("src", src.index, src.channels, src.width, src.height, src.input, src.name);
      trace("no _OutCoord or dst", "_OutCoord" in d, "dst" in d);
      var direct:ShaderData = new ShaderData(scaling());
      trace("direct", direct.name, direct.amount.value);
    }

    private function indices():void {
      var k:Kernel = new Kernel().version(1).name("Indices");
      k.param(1, Kernel.FLOAT, 1, 0x8, "a").metaInt("version", 3);
      k.texture(0, 4, "first");
      k.param(1, Kernel.INT2, 0x8000, 0xC, "b");
      k.texture(1, 3, "second");
      k.param(2, Kernel.FLOAT4, 2, 0xF, "dst");
      var d:ShaderData = new Shader(k.bytes).data;
      trace("indices", d.a.index, d.first.index, d.b.index, d.second.index, d.second.channels, d.b.type);
      trace("parameter version", d.a.version, d.a.version is Array);
    }

    private function errors():void {
      var cut:ByteArray = scaling();
      cut.length -= 3;
      trace("cut", failure(function():void { new Shader(cut); }));
      var unknown:ByteArray = scaling();
      unknown.writeByte(0x7F);
      for (var i:int = 0; i < 7; i++) unknown.writeByte(0);
      trace("unknown opcode", failure(function():void { new Shader(unknown); }));
      trace("null", failure(function():void { new ShaderData(null); }));
      var s:Shader = new Shader(scaling());
      var kept:ShaderData = s.data;
      trace("failed byteCode keeps data", failure(function():void { s.byteCode = cut; }), s.data == kept);
    }

    private static function numbers(count:int):Vector.<Number> {
      var v:Vector.<Number> = new Vector.<Number>();
      for (var i:int = 0; i < count; i++) v.push(i + 1);
      return v;
    }

    private static function floats(bytes:ByteArray, count:int):String {
      bytes.endian = Endian.LITTLE_ENDIAN;
      bytes.position = 0;
      var out:Array = [];
      for (var i:int = 0; i < count; i++) out.push(bytes.readFloat());
      return out.join(",");
    }

    private static function scaler(input:Object, width:int = 2, height:int = 2, withDefault:Boolean = true):Shader {
      var s:Shader = new Shader(scaling(withDefault));
      s.data.src.input = input;
      s.data.src.width = width;
      s.data.src.height = height;
      return s;
    }

    private function run(shader:Shader, target:Object = null):String {
      var out:ByteArray = new ByteArray();
      var result:String = failure(function():void { new ShaderJob(shader, target || out, 2, 2).start(true); });
      return result == "no error" && !target ? floats(out, 16) : result;
    }

    private function jobs():void {
      var s:Shader = scaler(numbers(20));
      s.data.amount.value = [0.25];
      trace("value 0.25 over 20 elements", run(s));
      s = scaler(numbers(16));
      s.data.amount = 3;
      trace("replaced property, default", run(s));
      s = scaler(numbers(16), 2, 2, false);
      s.data.amount = 3;
      trace("replaced property, no default", run(s));
      trace("15 elements", run(scaler(numbers(15))));

      var bytes:ByteArray = new ByteArray();
      bytes.endian = Endian.LITTLE_ENDIAN;
      for (var i:int = 0; i < 16; i++) bytes.writeFloat(i * 2);
      trace("64 bytes", run(scaler(bytes)));
      bytes.length = 60;
      trace("60 bytes", run(scaler(bytes)));
      bytes.length = 64;
      bytes.endian = Endian.BIG_ENDIAN;
      trace("big-endian bytes", run(scaler(bytes)));
      trace("null input", run(scaler(null)));
      trace("another input class", run(scaler(new Sprite())));
      trace("two output channels", failure(function():void {
        var two:Shader = new Shader(scaling(true, 0xC));
        two.data.src.input = numbers(16);
        two.data.src.width = 2;
        two.data.src.height = 2;
        new ShaderJob(two, new ByteArray(), 2, 2).start();
      }));

      // The texture's own register (1) and the value's position among all
      // parameters (2) reach the kernel, not the indices scripts see (0, 0).
      var k:Kernel = new Kernel().version(1).name("Registers");
      k.param(1, Kernel.FLOAT2, 0, 0xC, "_OutCoord");
      k.texture(1, 4, "src");
      k.param(1, Kernel.FLOAT, 1, 0x8, "amount");
      k.param(2, Kernel.FLOAT4, 2, 0xF, "dst");
      k.sample(2, 0xF, 0, 0x10, 1);
      k.op(Kernel.MUL, 2, 0xF, 1, 0x00, 4);
      var registers:Shader = new Shader(k.bytes);
      registers.data.src.input = numbers(16);
      registers.data.src.width = 2;
      registers.data.src.height = 2;
      registers.data.amount.value = [2];
      trace("registers", registers.data.src.index, registers.data.amount.index, run(registers));

      var longer:ByteArray = new ByteArray();
      for (i = 0; i < 70; i++) longer.writeByte(0xEE);
      trace("longer target", run(scaler(numbers(16)), longer), longer.length, longer[63], longer[64], longer[69]);
      var shorter:ByteArray = new ByteArray();
      shorter.writeByte(1);
      trace("shorter target", run(scaler(numbers(16)), shorter), shorter.length);
      var vector:Vector.<Number> = numbers(3);
      trace("vector target", run(scaler(numbers(16)), vector), vector.length, vector[0], vector[vector.length - 1]);
      trace("plain object target", run(scaler(numbers(16)), {}));
      trace("empty job", failure(function():void {
        new ShaderJob(scaler(numbers(16)), new ByteArray(), 0, 0).start();
      }));
      trace("no shader", failure(function():void { new ShaderJob(null, new ByteArray(), 2, 2).start(); }));
      trace("no target", failure(function():void { new ShaderJob(scaler(numbers(16)), null, 2, 2).start(); }));
      var job:ShaderJob = new ShaderJob();
      trace("job defaults", job.shader, job.target, job.width, job.height, job.progress);
    }

    // A filter reads back with its Shader and no extensions; a blend
    // shader switches the blend mode, also for a kernel that was not compiled.
    private function filtersAndBlends():void {
      var s:Sprite = new Sprite();
      var shader:Shader = scaler(null);
      s.blendShader = shader;
      trace("blend shader", s.blendMode);
      trace("shader without byte code", failure(function():void { s.blendShader = new Shader(); }));
      var f:ShaderFilter = new ShaderFilter(shader);
      f.leftExtension = 3;
      f.topExtension = 4;
      var result:String = failure(function():void { s.filters = [f]; });
      if (result == "no error") {
        var back:ShaderFilter = s.filters[0];
        result = [back.shader == shader, back.leftExtension, back.topExtension].join(" ");
      }
      trace("shader filter", result);
      trace("shader filter of a plain object", failure(function():void { s.filters = [new ShaderFilter({})]; }));
    }

    // 1 - c for red, green and blue of the input; alpha as it is.
    private function bitmapJob():void {
      var k:Kernel = new Kernel().version(1).name("Invert");
      k.param(1, Kernel.FLOAT2, 0, 0xC, "_OutCoord");
      k.texture(0, 4, "src");
      k.param(2, Kernel.FLOAT4, 2, 0xF, "dst");
      k.sample(2, 0xF, 0, 0x10, 0);
      k.loadFloat(3, 0x8, -1).loadFloat(3, 0x4, 1);
      k.op(Kernel.MUL, 2, 0xE, 3, 0x00, 3);
      k.op(Kernel.ADD, 2, 0xE, 3, 0x54, 3);
      var source:BitmapData = new BitmapData(2, 1, false);
      source.setPixel32(0, 0, 0xFF102030);
      source.setPixel32(1, 0, 0xFFF0E0D0);
      var target:BitmapData = new BitmapData(2, 1, true, 0);
      var s:Shader = new Shader(k.bytes);
      s.data.src.input = source;
      var result:String = failure(function():void { new ShaderJob(s, target).start(true); });
      trace("inverted into a bitmap", result, target.getPixel32(0, 0).toString(16), target.getPixel32(1, 0).toString(16));
    }
  }
}


// The kernel writer, shared with the renderer's shader pictures.
include "KernelWriter.as";
