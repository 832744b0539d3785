package {
  import flash.utils.ByteArray;
  import flash.utils.Endian;

  // AGAL programs written token by token: the header, then per operation
  // its opcode, destination and two sources (or a sampler).
  public class Agal {
    public static const ATTRIBUTE:uint = 0;
    public static const CONSTANT:uint = 1;
    public static const TEMPORARY:uint = 2;
    public static const OUTPUT:uint = 3;
    public static const VARYING:uint = 4;
    public static const SAMPLER:uint = 5;

    public static const MOV:uint = 0;
    public static const M44:uint = 24;
    public static const TEX:uint = 40;

    public static function program(fragment:Boolean):ByteArray {
      const b:ByteArray = new ByteArray();
      b.endian = Endian.LITTLE_ENDIAN;
      b.writeByte(0xA0);
      b.writeUnsignedInt(1);
      b.writeByte(0xA1);
      b.writeByte(fragment ? 1 : 0);
      return b;
    }

    // A source register read whole (swizzle xyzw).
    private static function source(b:ByteArray, type:uint, num:uint):void {
      b.writeUnsignedInt(num | (0xE4 << 24));
      b.writeUnsignedInt(type);
    }

    public static function op(b:ByteArray, opcode:uint, destType:uint, destNum:uint, type1:uint, num1:uint,
                              type2:uint = 0, num2:uint = 0):ByteArray {
      b.writeUnsignedInt(opcode);
      b.writeUnsignedInt(destNum | (0xF << 16) | (destType << 24));
      source(b, type1, num1);
      if (opcode == MOV) {
        b.writeUnsignedInt(0);
        b.writeUnsignedInt(0);
      } else {
        source(b, type2, num2);
      }
      return b;
    }

    // tex into a register from a varying: 2-D, nearest, clamped, no mipmaps.
    public static function tex(b:ByteArray, destType:uint, destNum:uint, varying:uint, sampler:uint):ByteArray {
      b.writeUnsignedInt(TEX);
      b.writeUnsignedInt(destNum | (0xF << 16) | (destType << 24));
      source(b, VARYING, varying);
      b.writeUnsignedInt(sampler);
      b.writeUnsignedInt(SAMPLER);
      return b;
    }
  }
}
