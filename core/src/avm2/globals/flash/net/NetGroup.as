package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;

  public class NetGroup extends flash.events.EventDispatcher {
    public function NetGroup(connection:flash.net.NetConnection, groupspec:String) {
      super();
    }
    public function get estimatedMemberCount():Number {
      stub_getter("flash.net.NetGroup", "estimatedMemberCount");
      return 0;
    }
    public function get info():flash.net.NetGroupInfo {
      stub_getter("flash.net.NetGroup", "info");
      return null;
    }
    public function get localCoverageFrom():String {
      stub_getter("flash.net.NetGroup", "localCoverageFrom");
      return "";
    }
    public function get localCoverageTo():String {
      stub_getter("flash.net.NetGroup", "localCoverageTo");
      return "";
    }
    public function get neighborCount():Number {
      stub_getter("flash.net.NetGroup", "neighborCount");
      return 0;
    }
    public function get receiveMode():String {
      stub_getter("flash.net.NetGroup", "receiveMode");
      return "";
    }
    public function set receiveMode(value:String):void {
      stub_setter("flash.net.NetGroup", "receiveMode");
    }
    public function get replicationStrategy():String {
      stub_getter("flash.net.NetGroup", "replicationStrategy");
      return "";
    }
    public function set replicationStrategy(value:String):void {
      stub_setter("flash.net.NetGroup", "replicationStrategy");
    }
    public function addHaveObjects(startIndex:Number, endIndex:Number):void {
      stub_method("flash.net.NetGroup", "addHaveObjects");
    }
    public function addMemberHint(peerID:String):Boolean {
      stub_method("flash.net.NetGroup", "addMemberHint");
      return false;
    }
    public function addNeighbor(peerID:String):Boolean {
      stub_method("flash.net.NetGroup", "addNeighbor");
      return false;
    }
    public function addWantObjects(startIndex:Number, endIndex:Number):void {
      stub_method("flash.net.NetGroup", "addWantObjects");
    }
    public function close():void {
      stub_method("flash.net.NetGroup", "close");
    }
    public function convertPeerIDToGroupAddress(peerID:String):String {
      stub_method("flash.net.NetGroup", "convertPeerIDToGroupAddress");
      return "";
    }
    public function denyRequestedObject(requestID:int):void {
      stub_method("flash.net.NetGroup", "denyRequestedObject");
    }
    public function post(message:Object):String {
      stub_method("flash.net.NetGroup", "post");
      return "";
    }
    public function removeHaveObjects(startIndex:Number, endIndex:Number):void {
      stub_method("flash.net.NetGroup", "removeHaveObjects");
    }
    public function removeWantObjects(startIndex:Number, endIndex:Number):void {
      stub_method("flash.net.NetGroup", "removeWantObjects");
    }
    public function sendToAllNeighbors(message:Object):String {
      stub_method("flash.net.NetGroup", "sendToAllNeighbors");
      return "";
    }
    public function sendToNearest(message:Object, groupAddress:String):String {
      stub_method("flash.net.NetGroup", "sendToNearest");
      return "";
    }
    public function sendToNeighbor(message:Object, sendMode:String):String {
      stub_method("flash.net.NetGroup", "sendToNeighbor");
      return "";
    }
    public function writeRequestedObject(requestID:int, object:Object):void {
      stub_method("flash.net.NetGroup", "writeRequestedObject");
    }
  }
}
