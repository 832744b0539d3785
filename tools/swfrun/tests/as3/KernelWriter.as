import flash.utils.ByteArray;
import flash.utils.Endian;

// Kernel records in their byte layout: integers little-endian, float
// constants big-endian; a mask has bit 3 for x, a swizzle two bits a channel
// from the top.
class Kernel {
  public static const FLOAT:int = 1;
  public static const FLOAT2:int = 2;
  public static const FLOAT4:int = 4;
  public static const INT:int = 8;
  public static const INT2:int = 9;
  public static const STRING:int = 12;
  public static const ADD:int = 0x01;
  public static const MUL:int = 0x03;

  public var bytes:ByteArray = new ByteArray();

  public function Kernel() {
    bytes.endian = Endian.LITTLE_ENDIAN;
  }

  private function text(s:String):void {
    bytes.writeUTFBytes(s);
    bytes.writeByte(0);
  }

  private function bigEndianFloat(v:Number):void {
    bytes.endian = Endian.BIG_ENDIAN;
    bytes.writeFloat(v);
    bytes.endian = Endian.LITTLE_ENDIAN;
  }

  public function version(v:uint):Kernel {
    bytes.writeByte(0xA5);
    bytes.writeUnsignedInt(v);
    return this;
  }

  public function name(s:String):Kernel {
    bytes.writeByte(0xA4);
    bytes.writeShort(s.length);
    bytes.writeUTFBytes(s);
    return this;
  }

  public function metaInt(key:String, v:int):Kernel {
    bytes.writeByte(0xA0);
    bytes.writeByte(INT);
    text(key);
    bytes.writeShort(v);
    return this;
  }

  public function metaFloat(key:String, v:Number):Kernel {
    bytes.writeByte(0xA0);
    bytes.writeByte(FLOAT);
    text(key);
    bigEndianFloat(v);
    return this;
  }

  public function metaString(key:String, v:String):Kernel {
    bytes.writeByte(0xA0);
    bytes.writeByte(STRING);
    text(key);
    text(v);
    return this;
  }

  public function param(qualifier:int, type:int, register:int, mask:int, paramName:String):Kernel {
    bytes.writeByte(0xA1);
    bytes.writeByte(qualifier);
    bytes.writeByte(type);
    bytes.writeShort(register);
    bytes.writeByte(mask);
    text(paramName);
    return this;
  }

  public function texture(index:int, channels:int, textureName:String):Kernel {
    bytes.writeByte(0xA3);
    bytes.writeByte(index);
    bytes.writeByte(channels);
    text(textureName);
    return this;
  }

  public function sample(dst:int, mask:int, coordinate:int, swizzle:int, textureIndex:int):Kernel {
    bytes.writeByte(0x30);
    bytes.writeShort(dst);
    bytes.writeByte(mask << 4);
    bytes.writeShort(coordinate);
    bytes.writeByte(swizzle);
    bytes.writeByte(textureIndex);
    return this;
  }

  public function op(code:int, dst:int, mask:int, src:int, swizzle:int, count:int):Kernel {
    bytes.writeByte(code);
    bytes.writeShort(dst);
    bytes.writeByte(mask << 4 | ((count - 1) & 3));
    bytes.writeShort(src);
    bytes.writeByte(swizzle);
    bytes.writeByte(0);
    return this;
  }

  public function loadFloat(dst:int, mask:int, v:Number):Kernel {
    bytes.writeByte(0x32);
    bytes.writeShort(dst);
    bytes.writeByte(mask << 4);
    bigEndianFloat(v);
    return this;
  }
}
