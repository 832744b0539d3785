package flash.text {
  // An embedded or device font.
  [NativeHooks(instance_allocator="flash::text::font::font_allocator")]
  public class Font {
    public function Font() {
    }

    public native function get fontName():String;
    public native function get fontStyle():String;
    public native function get fontType():String;
    public native function hasGlyphs(str:String):Boolean;
    public static native function enumerateFonts(enumerateDeviceFonts:Boolean = false):Array;
    public static native function registerFont(font:Class):void;
  }
}
