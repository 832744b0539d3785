package flash.media {
  // The ID3 tag of a loaded MP3 sound. The natives write the slots below by
  // name: keep them.
  public final dynamic class ID3Info {
    public var album:String;
    public var artist:String;
    public var comment:String;
    public var genre:String;
    public var songName:String;
    public var track:String;
    public var year:String;
  }
}
