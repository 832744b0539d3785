package {
  import flash.display.Sprite;
  public class StageNatives extends Sprite {
  }
}
