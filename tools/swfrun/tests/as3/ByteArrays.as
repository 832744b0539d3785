package {
  import flash.crypto.generateRandomBytes;
  import flash.display.Sprite;
  import flash.errors.EOFError;
  import flash.utils.ByteArray;
  import flash.utils.CompressionAlgorithm;
  import flash.utils.Endian;
  import flash.utils.IDataInput;
  import flash.utils.IDataOutput;

  // ByteArray as scripts use it: the class's surface, index access in a
  // loop, numbers and text read back, compression round trips, the errors
  // a script catches, and random bytes.
  public class ByteArrays extends Sprite {
    public function ByteArrays() {
      var a:ByteArray = new ByteArray();
      trace("new", a.length, a.position, a.bytesAvailable, a.endian, a.objectEncoding, a is IDataInput,
            a is IDataOutput, a.shareable);
      trace("json", JSON.stringify({b: a}), a.propertyIsEnumerable("toJSON"));
      try {
        a.readByte();
      } catch (e:EOFError) {
        trace("empty read", e.errorID, e is EOFError);
      }
      // Index reads and writes, as a decryption loop does them.
      var plain:ByteArray = new ByteArray();
      plain.writeUTFBytes("Clock");
      var coded:ByteArray = new ByteArray();
      for (var i:int = 0; i < plain.length; i++) coded[i] = plain[i] ^ 65;
      var decoded:ByteArray = new ByteArray();
      for (i = 0; i < coded.length; i++) decoded[i] = coded[i] ^ 65;
      trace("xor", coded.length, coded.position, coded[0], decoded.toString(), coded[99]);
      // Numbers in both orders.
      var n:ByteArray = new ByteArray();
      n.endian = Endian.LITTLE_ENDIAN;
      n.writeInt(1);
      n.writeUnsignedInt(4294967295);
      n.writeFloat(0.1);
      n.writeDouble(Math.PI);
      n.writeShort(-2);
      n.writeBoolean(true);
      n.position = 0;
      trace("numbers", n[0], n.readInt(), n.readUnsignedInt(), n.readFloat(), n.readDouble(), n.readShort(),
            n.readBoolean(), n.bytesAvailable);
      try {
        n.endian = "BIGENDIAN";
      } catch (e:ArgumentError) {
        trace("endian", e.errorID, n.endian);
      }
      // Text.
      var t:ByteArray = new ByteArray();
      t.writeUTF("h\u00e9");
      t.writeMultiByte("\u20ac", "iso-8859-2");
      t.writeMultiByte("A", "utf-16be");
      t.position = 0;
      trace("text", t.length, t.readUTF(), t.readMultiByte(7, "us-ascii"), t.readMultiByte(2, "utf-16be"));
      // Compression, the three algorithms and the two shorthands.
      for each (var algorithm:String in [CompressionAlgorithm.ZLIB, CompressionAlgorithm.DEFLATE,
                                         CompressionAlgorithm.LZMA]) {
        var c:ByteArray = new ByteArray();
        for (i = 0; i < 1000; i++) c.writeByte(i % 10);
        c.compress(algorithm);
        var packed:Boolean = c.length < 1000 && c.position == c.length;
        c.uncompress(algorithm);
        trace(algorithm, packed, c.length, c.position, c[999]);
      }
      var d:ByteArray = new ByteArray();
      d.writeUTFBytes("deflated text");
      d.deflate();
      d.inflate();
      trace("inflate", d.toString());
      try {
        d.uncompress();
      } catch (e:Error) {
        trace("bad data", e.errorID, d.length, d.toString());
      }
      // Random bytes.
      var r:ByteArray = generateRandomBytes(16);
      trace("random", r.length, r.position, r is ByteArray, r != generateRandomBytes(16));
      try {
        generateRandomBytes(1025);
      } catch (e:Error) {
        trace("random refused", e.errorID, e is ArgumentError);
      }
      var sub:ByteArray = new Chunk();
      sub.writeByte(3);
      trace("subclass", sub.length, sub is Chunk);
    }
  }
}

import flash.utils.ByteArray;

class Chunk extends ByteArray {}
