package {
  import flash.display.Sprite;
  import flash.media.Camera;
  import flash.media.Microphone;
  import flash.printing.PrintJob;
  import flash.sensors.Accelerometer;
  import flash.sensors.Geolocation;
  import flash.system.IME;

  // The device classes as a machine without camera, microphone, printer,
  // sensors or input method sees them.
  public class NoDevices extends Sprite {
    public function NoDevices() {
      trace("Camera: supported " + Camera.isSupported + ", names " + Camera.names.length + ", camera " +
            Camera.getCamera() + ", named camera " + Camera.getCamera("0"));
      trace("Microphone: supported " + Microphone.isSupported + ", names " + Microphone.names.length +
            ", microphone " + Microphone.getMicrophone() + ", enhanced " + Microphone.getEnhancedMicrophone());
      trace("PrintJob: supported " + PrintJob.isSupported + ", start " + new PrintJob().start());
      trace("Accelerometer: supported " + Accelerometer.isSupported);
      trace("Geolocation: supported " + Geolocation.isSupported);
      trace("IME: supported " + IME.isSupported);
      try {
        new IME();
      } catch (e:Error) {
        trace("new IME: " + e.errorID + " " + e.message);
      }
    }
  }
}
