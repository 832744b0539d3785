package flash.text.engine {
  import __kestrune__.stub_method;

  // The font part of an ElementFormat.
  [NativeHooks(instance_allocator="flash::text::engine::font_description::allocate")]
  public final class FontDescription {
    public function FontDescription(fontName:String = "_serif", fontWeight:String = "normal",
                                    fontPosture:String = "normal", fontLookup:String = "device",
                                    renderingMode:String = "cff", cffHinting:String = "horizontalStem") {
      this.fontName = fontName;
      this.fontWeight = fontWeight;
      this.fontPosture = fontPosture;
      this.fontLookup = fontLookup;
      this.renderingMode = renderingMode;
      this.cffHinting = cffHinting;
    }

    public native function get cffHinting():String;
    public native function set cffHinting(value:String):void;
    public native function get fontLookup():String;
    public native function set fontLookup(value:String):void;
    public native function get fontName():String;
    public native function set fontName(value:String):void;
    public native function get fontPosture():String;
    public native function set fontPosture(value:String):void;
    public native function get fontWeight():String;
    public native function set fontWeight(value:String):void;
    public native function get locked():Boolean;
    public native function set locked(value:Boolean):void;
    public native function get renderingMode():String;
    public native function set renderingMode(value:String):void;

    public function clone():FontDescription {
      return new FontDescription(fontName, fontWeight, fontPosture, fontLookup, renderingMode, cffHinting);
    }

    public static function isFontCompatible(fontName:String, fontWeight:String, fontPosture:String):Boolean {
      stub_method("flash.text.engine.FontDescription", "isFontCompatible");
      return false;
    }

    public static function isDeviceFontCompatible(fontName:String, fontWeight:String, fontPosture:String):Boolean {
      stub_method("flash.text.engine.FontDescription", "isDeviceFontCompatible");
      return false;
    }
  }
}
