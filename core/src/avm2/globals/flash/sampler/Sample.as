package flash.sampler {
  public class Sample {
  }
}
