package {
  import fixtures.system.Listed;
  import flash.display.Sprite;
  import flash.external.ExternalInterface;
  import flash.system.ApplicationDomain;
  import flash.system.Capabilities;
  import flash.system.MessageChannel;
  import flash.system.Security;
  import flash.system.SecurityDomain;
  import flash.system.System;
  import flash.system.Worker;
  import flash.system.WorkerDomain;
  import flash.system.fscommand;
  import flash.ui.Keyboard;
  import flash.ui.Mouse;
  import flash.utils.ByteArray;

  // Application domains, the player's self-description, the sandbox, the
  // clipboard and exit, fscommand, the external interface without a host,
  // the keyboard's fixed answers and the worker placeholders.
  public class SystemClasses extends Sprite {
    public function SystemClasses() {
      domains();
      definitions();
      memory();
      capabilities();
      security();
      system();
      external();
      keyboard();
      workers();
    }

    private function domains():void {
      var current:ApplicationDomain = ApplicationDomain.currentDomain;
      trace("two reads, one object", current == ApplicationDomain.currentDomain);
      trace("parent of the movie's domain", current.parentDomain);
      trace("parent of a new domain", new ApplicationDomain().parentDomain);
      var child:ApplicationDomain = new ApplicationDomain(current);
      trace("parent of a child", child.parentDomain.hasDefinition("SystemClasses"));
      trace("child defines nothing itself", child.getQualifiedDefinitionNames().length);
      trace("child sees its parent's", child.hasDefinition("fixtures.system.Listed"));
    }

    private function definitions():void {
      var current:ApplicationDomain = ApplicationDomain.currentDomain;
      for each (var name:String in ["flash.display.Sprite", "flash.display::Sprite", "Vector.<flash.display.Sprite>",
                                    "__AS3__.vec::Vector.<Vector.<flash.display::Sprite>>", "fixtures.system::Listed",
                                    "SystemClasses", "flash.display.Nothing", "Vector.<Nothing>", "Vector.<>"]) {
        trace("has", name, current.hasDefinition(name));
      }
      trace("has null", current.hasDefinition(null));
      trace(current.getDefinition("fixtures.system::Listed") == Listed,
            current.getDefinition("flash.display.Sprite") == Sprite);
      try {
        current.getDefinition(null);
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      try {
        current.getDefinition("no.such::Thing");
      } catch (e:ReferenceError) {
        trace(e.errorID, e.message);
      }
      var names:Array = [];
      for each (var listed:String in current.getQualifiedDefinitionNames()) names.push(listed);
      names.sort();
      trace("own definitions", names.join(","), new Helper() != null);
    }

    private function memory():void {
      var domain:ApplicationDomain = new ApplicationDomain();
      trace("memory", domain.domainMemory, ApplicationDomain.MIN_DOMAIN_MEMORY_LENGTH);
      var big:ByteArray = new ByteArray();
      big.length = 2048;
      domain.domainMemory = big;
      trace("assigned", domain.domainMemory == big, domain.domainMemory.length);
      domain.domainMemory = null;
      trace("restored", domain.domainMemory);
      var small:ByteArray = new ByteArray();
      small.length = 1023;
      try {
        domain.domainMemory = small;
      } catch (e:Error) {
        trace(Object(e).constructor == Error, e.errorID, e.message, domain.domainMemory);
      }
    }

    private function capabilities():void {
      trace(Capabilities.version, Capabilities.language, Capabilities.os, Capabilities.playerType);
      trace(Capabilities.screenDPI, Capabilities.pixelAspectRatio, Capabilities.screenResolutionX >= 0);
      trace(Capabilities.manufacturer, Capabilities.hasAudio, Capabilities.hasPrinting, Capabilities.touchscreenType,
            Capabilities.hasMultiChannelAudio("DolbyDigital"));
    }

    private function security():void {
      trace("page domain", Security.pageDomain, Security.sandboxType == Security.LOCAL_WITH_FILE ||
            Security.sandboxType == Security.LOCAL_WITH_NETWORK);
      Security.allowDomain("*");
      Security.loadPolicyFile("policy.xml");
      Security.showSettings();
      trace("security domain", SecurityDomain.currentDomain == SecurityDomain.currentDomain,
            SecurityDomain.currentDomain is SecurityDomain);
    }

    private function system():void {
      try {
        System.setClipboard(null);
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      System.setClipboard("copied");
      try {
        System.exit(0);
      } catch (e:SecurityError) {
        trace(e.errorID, e.message);
      }
      trace(System.totalMemory, System.freeMemory, System.privateMemory);
      System.gc();
      trace("fscommand", fscommand("quit", "now"));
      fscommand(null, null);
    }

    private function external():void {
      trace("external", ExternalInterface.available, ExternalInterface.objectID);
      try {
        ExternalInterface.call("f", 1);
      } catch (e:Error) {
        trace(e.errorID, e.message);
      }
      try {
        ExternalInterface.addCallback("f", null);
      } catch (e:Error) {
        trace(e.errorID);
      }
      Mouse.hide();
      Mouse.show();
    }

    private function keyboard():void {
      for (var i:int = 0; i < 2; i++) {
        trace(Keyboard.capsLock, Keyboard.numLock, Keyboard.hasVirtualKeyboard, Keyboard.physicalKeyboardType,
              Keyboard.isAccessible(), Keyboard.A, Keyboard.ENTER);
      }
    }

    private function workers():void {
      trace(Worker.isSupported, WorkerDomain.isSupported, Worker.current == Worker.current,
            WorkerDomain.current == WorkerDomain.current);
      try {
        Worker.current.createMessageChannel(null);
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      trace(Worker.current.createMessageChannel(Worker.current) is MessageChannel);
      try {
        WorkerDomain.current.createWorker(null);
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      trace(WorkerDomain.current.createWorker(new ByteArray()) is Worker);
    }
  }
}

// A class of this file only: its namespace is private, so the domain does
// not list it.
class Helper {
}
