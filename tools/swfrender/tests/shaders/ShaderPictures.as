package {
  import flash.display.Shader;
  import flash.display.Sprite;
  import flash.filters.ShaderFilter;

  // A shader filter and a shader blend on one small stage: on the left a
  // square of 0x336699 through a kernel that inverts red, green and blue; in
  // the middle a green square blended over a blue one by a kernel that adds
  // foreground to background; on the right the blue square alone.
  [SWF(width="60", height="20", backgroundColor="#ffffff")]
  public class ShaderPictures extends Sprite {
    public function ShaderPictures() {
      var filtered:Sprite = square(0, 0x336699);
      filtered.filters = [new ShaderFilter(new Shader(inverting()))];
      square(20, 0x0000FF);
      var blended:Sprite = square(20, 0x00FF00);
      blended.blendShader = new Shader(adding());
      square(40, 0x0000FF);
    }

    private function square(x:Number, colour:uint):Sprite {
      var s:Sprite = new Sprite();
      s.graphics.beginFill(colour);
      s.graphics.drawRect(0, 0, 20, 20);
      s.x = x;
      addChild(s);
      return s;
    }

    // 1 - c for red, green and blue of the filter's source; alpha as it is.
    private static function inverting():* {
      var k:Kernel = new Kernel().version(1).name("Invert");
      k.param(1, Kernel.FLOAT2, 0, 0xC, "_OutCoord");
      k.texture(0, 4, "src");
      k.param(2, Kernel.FLOAT4, 2, 0xF, "dst");
      k.sample(2, 0xF, 0, 0x10, 0);
      k.loadFloat(3, 0x8, -1).loadFloat(3, 0x4, 1);
      k.op(Kernel.MUL, 2, 0xE, 3, 0x00, 3);
      k.op(Kernel.ADD, 2, 0xE, 3, 0x54, 3);
      return k.bytes;
    }

    // The background's colour plus the foreground's, the background's alpha.
    private static function adding():* {
      var k:Kernel = new Kernel().version(1).name("Add");
      k.param(1, Kernel.FLOAT2, 0, 0xC, "_OutCoord");
      k.texture(0, 4, "background");
      k.texture(1, 4, "foreground");
      k.param(2, Kernel.FLOAT4, 1, 0xF, "dst");
      k.sample(1, 0xF, 0, 0x10, 0);
      k.sample(2, 0xF, 0, 0x10, 1);
      k.op(Kernel.ADD, 1, 0xE, 2, 0x18, 3);
      return k.bytes;
    }
  }
}

include "../../../swfrun/tests/as3/KernelWriter.as";
