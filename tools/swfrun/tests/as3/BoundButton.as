package {
  import flash.display.SimpleButton;

  // Bound to the timeline's button symbol.
  public class BoundButton extends SimpleButton {
  }
}
