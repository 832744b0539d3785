package {
  import flash.utils.ByteArray;

  // Bound by real_xml_tests.swfasm to an embedded real movie's bytes.
  public class FlexMovie extends ByteArray {}
}
