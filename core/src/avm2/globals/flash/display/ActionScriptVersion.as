package flash.display {
  // The script versions a loaded movie reports (LoaderInfo.actionScriptVersion).
  public final class ActionScriptVersion {
    public static const ACTIONSCRIPT2:uint = 2;
    public static const ACTIONSCRIPT3:uint = 3;
  }
}
