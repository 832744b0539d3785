package flash.display {
  public class Sprite extends DisplayObjectContainer {
    public function Sprite() {
      constructChildren();
    }

    // The timeline's children get their objects while the sprite is made.
    private native function constructChildren():void;
  }
}
