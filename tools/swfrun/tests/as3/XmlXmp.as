package {
  import flash.display.Sprite;
  import flash.utils.ByteArray;
  import flash.utils.Endian;

  // The XMP document of a real movie's Metadata tag, read from the embedded
  // movie and parsed as XML: its descriptions found in their namespace, a
  // property found at any depth equal to the text the tag stores, and the
  // printed document parsing back to an equal tree.
  public class XmlXmp extends Sprite {
    public function XmlXmp() {
      var text:String = metadataText(new XmpMovie());
      var x:XML = new XML(text);
      var rdf:Namespace = new Namespace("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
      var descriptions:XMLList = x.rdf::Description;
      trace("descriptions", descriptions.length());
      var open:String = "<xmp:CreatorTool>";
      var start:int = text.indexOf(open) + open.length;
      var stored:String = text.substring(start, text.indexOf("</xmp:CreatorTool>"));
      trace("creator", x..*::CreatorTool == stored, stored.length > 0);
      for each (var d:XML in descriptions) trace("about", d.@rdf::about.length());
      trace("reparsed", new XML(x.toXMLString()) == x);
    }

    // The text of the first Metadata tag (code 77) of a compressed movie.
    private static function metadataText(movie:ByteArray):String {
      movie.position = 8;
      var body:ByteArray = new ByteArray();
      movie.readBytes(body);
      body.uncompress();
      body.endian = Endian.LITTLE_ENDIAN;
      var bits:uint = body.readUnsignedByte() >> 3;
      body.position = Math.ceil((5 + 4 * bits) / 8) + 4;
      while (body.bytesAvailable > 0) {
        var header:uint = body.readUnsignedShort();
        var length:uint = header & 0x3f;
        if (length == 0x3f) length = body.readUnsignedInt();
        if ((header >> 6) == 77) return body.readUTFBytes(length);
        body.position += length;
      }
      return null;
    }
  }
}
