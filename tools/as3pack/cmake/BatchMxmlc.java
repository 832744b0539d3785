// Compiles several ActionScript 3 movies in one Java process. Starting the
// compiler costs more than most test movies take to compile (the JIT warms up
// and the class library is read once), so the build hands it every movie at
// once. The argument is a file of tab-separated mxmlc argument lists, one
// movie per line; each movie is compiled as a separate mxmlc run would.
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

public class BatchMxmlc {
  public static void main(String[] argv) throws Exception {
    List<String> failed = new ArrayList<>();
    for (String line : Files.readAllLines(Path.of(argv[0]))) {
      if (line.isBlank()) continue;
      String[] args = line.split("\t");
      int status = org.apache.royale.compiler.clients.MXMLC.staticMainNoExit(args);
      if (status != 0) failed.add(args[args.length - 1] + " (status " + status + ")");
    }
    for (String movie : failed) System.err.println("mxmlc failed on " + movie);
    System.exit(failed.isEmpty() ? 0 : 1);
  }
}
