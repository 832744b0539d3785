package flash.accessibility {
  // Text an accessibility client may search.
  public interface ISearchableText {
    function get searchText():String;
  }
}
