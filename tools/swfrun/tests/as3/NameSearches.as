package {
  import flash.display.Sprite;

  // Names searched through the scopes from one place many times, the
  // scopes changing between the searches: the answer is always what the
  // scopes hold at that search.
  public class NameSearches extends Sprite {
    public function NameSearches() {
      // A method of a class that is not final, called on instances of it
      // and of a subclass that declares the name: the instance on the scope
      // chain decides.
      var base:Probe = new Probe();
      var sub:Probe = new ShadowingProbe();
      var seen:Array = [];
      for (var i:int = 0; i < 3; ++i) seen.push(base.label(), sub.label());
      trace("instances", seen.join(" "));
      // A with scope whose object gains the name, then loses it.
      var holder:Object = {};
      var under:Array = [];
      for (var k:int = 0; k < 5; ++k) {
        if (k == 2) holder.searchLabel = function():String { return "dynamic"; };
        if (k == 4) delete holder.searchLabel;
        under.push(labelUnder(holder));
      }
      trace("with", under.join(" "));
      // A global class named from a method of a subclass of Sprite, many times.
      var codes:int = 0;
      for (var n:int = 0; n < 50; ++n) codes += String.fromCharCode(65 + n % 3).charCodeAt(0);
      trace("global", codes);
    }

    private function labelUnder(o:Object):String {
      with (o) {
        return searchLabel();
      }
    }
  }
}

class Probe {
  public function label():String { return searchLabel(); }
}

class ShadowingProbe extends Probe {
  public function searchLabel():String { return "sub"; }
}
