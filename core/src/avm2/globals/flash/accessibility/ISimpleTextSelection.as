package flash.accessibility {
  // The selection of a text an accessibility client may read.
  public interface ISimpleTextSelection {
    function get selectionActiveIndex():int;
    function get selectionAnchorIndex():int;
  }
}
