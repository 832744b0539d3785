package flash.text.engine {
  import __kestrune__.stub_getter;
  import flash.events.EventDispatcher;
  import flash.geom.Rectangle;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class TextLineMirrorRegion {
    public function TextLineMirrorRegion() {
    }
    public function get bounds():flash.geom.Rectangle {
      stub_getter("flash.text.engine.TextLineMirrorRegion", "bounds");
      return null;
    }
    public function get element():flash.text.engine.ContentElement {
      stub_getter("flash.text.engine.TextLineMirrorRegion", "element");
      return null;
    }
    public function get mirror():flash.events.EventDispatcher {
      stub_getter("flash.text.engine.TextLineMirrorRegion", "mirror");
      return null;
    }
    public function get nextRegion():flash.text.engine.TextLineMirrorRegion {
      stub_getter("flash.text.engine.TextLineMirrorRegion", "nextRegion");
      return null;
    }
    public function get previousRegion():flash.text.engine.TextLineMirrorRegion {
      stub_getter("flash.text.engine.TextLineMirrorRegion", "previousRegion");
      return null;
    }
    public function get textLine():flash.text.engine.TextLine {
      stub_getter("flash.text.engine.TextLineMirrorRegion", "textLine");
      return null;
    }
  }
}
