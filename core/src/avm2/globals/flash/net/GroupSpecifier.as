package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;

  public class GroupSpecifier {
    public function GroupSpecifier(name:String) {
    }
    public function get ipMulticastMemberUpdatesEnabled():Boolean {
      stub_getter("flash.net.GroupSpecifier", "ipMulticastMemberUpdatesEnabled");
      return false;
    }
    public function set ipMulticastMemberUpdatesEnabled(value:Boolean):void {
      stub_setter("flash.net.GroupSpecifier", "ipMulticastMemberUpdatesEnabled");
    }
    public function get minGroupspecVersion():int {
      stub_getter("flash.net.GroupSpecifier", "minGroupspecVersion");
      return 0;
    }
    public function set minGroupspecVersion(value:int):void {
      stub_setter("flash.net.GroupSpecifier", "minGroupspecVersion");
    }
    public function get multicastEnabled():Boolean {
      stub_getter("flash.net.GroupSpecifier", "multicastEnabled");
      return false;
    }
    public function set multicastEnabled(value:Boolean):void {
      stub_setter("flash.net.GroupSpecifier", "multicastEnabled");
    }
    public function get objectReplicationEnabled():Boolean {
      stub_getter("flash.net.GroupSpecifier", "objectReplicationEnabled");
      return false;
    }
    public function set objectReplicationEnabled(value:Boolean):void {
      stub_setter("flash.net.GroupSpecifier", "objectReplicationEnabled");
    }
    public function get peerToPeerDisabled():Boolean {
      stub_getter("flash.net.GroupSpecifier", "peerToPeerDisabled");
      return false;
    }
    public function set peerToPeerDisabled(value:Boolean):void {
      stub_setter("flash.net.GroupSpecifier", "peerToPeerDisabled");
    }
    public function get postingEnabled():Boolean {
      stub_getter("flash.net.GroupSpecifier", "postingEnabled");
      return false;
    }
    public function set postingEnabled(value:Boolean):void {
      stub_setter("flash.net.GroupSpecifier", "postingEnabled");
    }
    public function get routingEnabled():Boolean {
      stub_getter("flash.net.GroupSpecifier", "routingEnabled");
      return false;
    }
    public function set routingEnabled(value:Boolean):void {
      stub_setter("flash.net.GroupSpecifier", "routingEnabled");
    }
    public function get serverChannelEnabled():Boolean {
      stub_getter("flash.net.GroupSpecifier", "serverChannelEnabled");
      return false;
    }
    public function set serverChannelEnabled(value:Boolean):void {
      stub_setter("flash.net.GroupSpecifier", "serverChannelEnabled");
    }
    public static function get maxSupportedGroupspecVersion():int {
      stub_getter("flash.net.GroupSpecifier", "maxSupportedGroupspecVersion");
      return 0;
    }
    public function addBootstrapPeer(peerID:String):void {
      stub_method("flash.net.GroupSpecifier", "addBootstrapPeer");
    }
    public function addIPMulticastAddress(address:String, port:* = undefined, source:String = null):void {
      stub_method("flash.net.GroupSpecifier", "addIPMulticastAddress");
    }
    public function authorizations():String {
      stub_method("flash.net.GroupSpecifier", "authorizations");
      return "";
    }
    public function groupspecWithAuthorizations():String {
      stub_method("flash.net.GroupSpecifier", "groupspecWithAuthorizations");
      return "";
    }
    public function groupspecWithoutAuthorizations():String {
      stub_method("flash.net.GroupSpecifier", "groupspecWithoutAuthorizations");
      return "";
    }
    public function makeUnique():void {
      stub_method("flash.net.GroupSpecifier", "makeUnique");
    }
    public function setPostingPassword(password:String = null, salt:String = null):void {
      stub_method("flash.net.GroupSpecifier", "setPostingPassword");
    }
    public function setPublishPassword(password:String = null, salt:String = null):void {
      stub_method("flash.net.GroupSpecifier", "setPublishPassword");
    }
    public function toString():String {
      stub_method("flash.net.GroupSpecifier", "toString");
      return "";
    }
    public static function encodeBootstrapPeerIDSpec(peerID:String):String {
      stub_method("flash.net.GroupSpecifier", "encodeBootstrapPeerIDSpec");
      return "";
    }
    public static function encodeIPMulticastAddressSpec(address:String, port:* = undefined, source:String = null):String {
      stub_method("flash.net.GroupSpecifier", "encodeIPMulticastAddressSpec");
      return "";
    }
    public static function encodePostingAuthorization(password:String):String {
      stub_method("flash.net.GroupSpecifier", "encodePostingAuthorization");
      return "";
    }
    public static function encodePublishAuthorization(password:String):String {
      stub_method("flash.net.GroupSpecifier", "encodePublishAuthorization");
      return "";
    }
  }
}
