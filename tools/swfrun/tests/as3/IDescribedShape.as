package {
  // An interface for DescribeTypes: its member is not listed as the class's own.
  public interface IDescribedShape {
    function area():Number;
  }
}
