package {
  import flash.display.Sprite;
  import flash.utils.ByteArray;
  import flash.utils.Endian;

  // A class bound to embedded binary data starts with its bytes: a
  // compressed movie, whose body after the 8-byte header inflates to the
  // length its header declares, less those 8 bytes.
  public class ByteArrayEmbed extends Sprite {
    public function ByteArrayEmbed() {
      var movie:ByteArray = new EmbeddedMovie();
      trace("embedded", movie.length, movie.position, movie.readMultiByte(3, "us-ascii"), movie.readUnsignedByte());
      movie.endian = Endian.LITTLE_ENDIAN;
      var declared:uint = movie.readUnsignedInt();
      var body:ByteArray = new ByteArray();
      movie.readBytes(body);
      body.uncompress();
      trace("body", declared, body.length, body.length == declared - 8);
    }
  }
}
