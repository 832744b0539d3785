package flash.system {
  public final class ApplicationInstallerMode {
    public static const INSTALL_ONLY:String = "installOnly";
    public static const INSTALL_WITH_SHORTCUTS:String = "installWithShortcuts";
    public static const SHORTCUTS_ONLY:String = "shortcutsOnly";
  }
}
