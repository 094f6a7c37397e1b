package org.vetsi;

/**
 * An operation the arithmetic refuses (the library's EInvalidOp, "Invalid floating point
 * operation"): a signalling NaN or an unsupported encoding as an operand, a comparison with a
 * NaN, infinity minus infinity and the like.
 */
public class InvalidOperationException extends ArithmeticException {
  private static final long serialVersionUID = 1L;

  /**
   * An exception with the library's message.
   *
   * @param message the library's text for the error
   */
  public InvalidOperationException(String message) {
    super(message);
  }
}
