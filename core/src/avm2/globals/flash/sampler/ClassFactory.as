package flash.sampler {
  public class ClassFactory {
    public function ClassFactory() {
    }
    public static const DeleteObjectSampleClass:Class = DeleteObjectSample;
    public static const NewObjectSampleClass:Class = NewObjectSample;
    public static const SampleClass:Class = Sample;
    public static const StackFrameClass:Class = StackFrame;
  }
}
