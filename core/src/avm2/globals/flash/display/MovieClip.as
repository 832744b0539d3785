package flash.display {
  public dynamic class MovieClip extends Sprite {
    public native function addFrameScript(...args):void;
    public native function play():void;
    public native function stop():void;
    public native function gotoAndPlay(frame:Object, scene:String = null):void;
    public native function gotoAndStop(frame:Object, scene:String = null):void;
    public native function get currentFrame():int;
    public native function get totalFrames():int;
    public native function get isPlaying():Boolean;
  }
}
