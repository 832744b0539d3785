package flash.sampler {
  public final class DeleteObjectSample extends flash.sampler.Sample {
  }
}
