package flash.text {
  import flash.events.EventDispatcher;

  // CSS styles for HTML text fields. The plain style objects live here; the
  // engine's table of formats, which attached fields share, follows them.
  [NativeHooks(instance_allocator="flash::text::style_sheet::style_sheet_allocator")]
  public dynamic class StyleSheet extends EventDispatcher {
    private var _styles:Object = {};

    public function StyleSheet() {
    }

    public function get styleNames():Array {
      var names:Array = [];
      for (var name:String in _styles) names.push(name);
      return names;
    }

    public function getStyle(styleName:String):Object {
      return copy(_styles[styleName.toLowerCase()]);
    }

    public function setStyle(styleName:String, styleObject:Object):void {
      var key:String = styleName.toLowerCase();
      _styles[key] = copy(styleObject);
      setStyleInternal(key, transform(copy(styleObject)));
    }

    public function clear():void {
      _styles = {};
      clearInternal();
    }

    public function parseCSS(CSSText:String):void {
      var parsed:Object = innerParseCss(CSSText);
      if (!parsed) return;
      for (var name:String in parsed) setStyle(name, parsed[name]);
    }

    public function transform(formatObject:Object):TextFormat {
      if (!formatObject) return null;
      var format:TextFormat = new TextFormat();
      if (formatObject.color) format.color = innerParseColor(formatObject.color);
      if (formatObject.display) format.display = formatObject.display;
      if (formatObject.fontFamily) format.font = innerParseFontFamily(formatObject.fontFamily);
      if (formatObject.fontSize) {
        var size:int = parseInt(formatObject.fontSize);
        if (size > 0) format.size = size;
      }
      if (formatObject.fontStyle == "italic") format.italic = true;
      else if (formatObject.fontStyle == "normal") format.italic = false;
      if (formatObject.fontWeight == "bold") format.bold = true;
      else if (formatObject.fontWeight == "normal") format.bold = false;
      if (formatObject.kerning == "true") format.kerning = true;
      else if (formatObject.kerning == "false") format.kerning = false;
      else format.kerning = parseInt(formatObject.kerning);
      if (formatObject.leading) format.leading = parseInt(formatObject.leading);
      if (formatObject.letterSpacing) format.letterSpacing = parseFloat(formatObject.letterSpacing);
      if (formatObject.marginLeft) format.leftMargin = parseFloat(formatObject.marginLeft);
      if (formatObject.marginRight) format.rightMargin = parseFloat(formatObject.marginRight);
      if (formatObject.textAlign) format.align = formatObject.textAlign;
      if (formatObject.textDecoration == "underline") format.underline = true;
      else if (formatObject.textDecoration == "none") format.underline = false;
      if (formatObject.textIndent) format.indent = parseInt(formatObject.textIndent);
      return format;
    }

    private static function copy(source:Object):Object {
      var result:Object = {};
      if (source == null) return result;
      for (var name:String in source) result[name] = source[name];
      return result;
    }

    private native function clearInternal():void;
    private native function innerParseCss(css:String):Object;
    private native function innerParseColor(color:String):int;
    private native function innerParseFontFamily(fontFamily:String):String;
    private native function setStyleInternal(selector:String, format:TextFormat):void;
  }
}
