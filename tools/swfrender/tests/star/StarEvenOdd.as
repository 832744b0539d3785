package {
  import flash.display.Sprite;

  // Placed where the fixture places its star (3074, 1271 twips).
  [SWF(width="550", height="400", backgroundColor="#ffffff")]
  public class StarEvenOdd extends Sprite {
    public function StarEvenOdd() {
      x = 153.7;
      y = 63.55;
      StarShape.draw(graphics, "evenOdd");
    }
  }
}
